// Restart: the page opens signed in with the token the keyring kept; signing
// out through the account menu ends the session, at the service too.
const resultat = { ouverture: await ecranCourant(parametres.nom, '.carte-connexion') };
if (!resultat.ouverture.liste) return resultat;
resultat.jetonDuTrousseau = await moiAvecJeton(parametres.jeton);
boutonCompte(parametres.nom).click();
(await attendre(() => bouton('Se déconnecter')))?.click();
await attendre(() => location.pathname === '/connexion' && visible(document.querySelector('.carte-connexion')));
resultat.deconnecte = { chemin: location.pathname, formulaire: visible(document.querySelector('.carte-connexion')) };
resultat.jetonApresDeconnexion = await moiAvecJeton(parametres.jeton);
return resultat;
