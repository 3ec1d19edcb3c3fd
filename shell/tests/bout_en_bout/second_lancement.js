// Second run of the host: what the first run stored is still there; erasing
// removes it, and erasing again is not an error.
const resultat = { page: await etatPage() };
resultat.lectureJeton = await appeler('jeton_lire');
resultat.lectureIa = await appeler('ia_lire');
resultat.effacementJeton = await appeler('jeton_effacer');
resultat.relectureJeton = await appeler('jeton_lire');
resultat.effacementIa = await appeler('ia_effacer');
resultat.relectureIa = await appeler('ia_lire');
resultat.effacementRepete = await appeler('jeton_effacer');
return resultat;
