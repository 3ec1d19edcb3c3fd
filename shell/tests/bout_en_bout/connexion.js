// First run against the real service: with no session the page opens on the
// sign-in form; an account is made, then the user signs in through that form
// and lands on the affaire list.
const resultat = { ouverture: await etatPage() };
resultat.inscription = await fetch(parametres.service + '/auth/inscription', {
  method: 'POST',
  credentials: 'omit',
  headers: { 'content-type': 'application/json' },
  body: JSON.stringify({
    nom: parametres.nom,
    email: parametres.email,
    motDePasse: parametres.motDePasse,
    organisation: { nom: parametres.entreprise, pays: 'CI', devise: 'XOF' },
  }),
}).then(
  (r) => r.status,
  (e) => String(e),
);
saisir(champ('Adresse électronique'), parametres.email);
saisir(champ('Mot de passe'), parametres.motDePasse);
bouton('Se connecter').click();
resultat.connecte = await ecranCourant(parametres.nom, '.carte-connexion [role="alert"]');
return resultat;
