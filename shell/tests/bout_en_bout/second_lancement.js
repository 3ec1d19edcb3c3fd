// Second run of the host: what the first run stored (keyring and local
// storage) is still there; erasing removes it, and erasing again is not an
// error.
const resultat = { page: await etatPage() };
resultat.stockageLocal = localStorage.getItem('ovrelia.essai.persistance');
localStorage.removeItem('ovrelia.essai.persistance');
resultat.lectureJeton = await appeler('jeton_lire');
resultat.lectureIa = await appeler('ia_lire');
// Calls sent without waiting are carried out in the order they were sent.
await Promise.all([
  appeler('jeton_ecrire', { jeton: 'rafale-1' }),
  appeler('jeton_effacer'),
  appeler('jeton_ecrire', { jeton: 'rafale-3' }),
]);
resultat.apresRafale = await appeler('jeton_lire');
resultat.effacementJeton = await appeler('jeton_effacer');
resultat.relectureJeton = await appeler('jeton_lire');
resultat.effacementIa = await appeler('ia_effacer');
resultat.relectureIa = await appeler('ia_lire');
resultat.effacementRepete = await appeler('jeton_effacer');
return resultat;
