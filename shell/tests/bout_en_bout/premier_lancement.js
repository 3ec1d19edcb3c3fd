// First run: the page loads, the bridge stores the token and the AI settings,
// refuses what it must, and the policy keeps the page away from other origins.
const resultat = { page: await etatPage() };

// Local storage is where the page keeps its data: it must outlive the run.
localStorage.setItem('ovrelia.essai.persistance', parametres.jeton);

resultat.ecritureJeton = await appeler('jeton_ecrire', { jeton: parametres.jeton });
resultat.lectureJeton = await appeler('jeton_lire');
resultat.ecritureIa = await appeler('ia_ecrire', { config: parametres.config });
resultat.refus = {
  inconnue: await appeler('lire_fichier', { chemin: '/etc/passwd' }),
  nonTexte: await appeler('jeton_ecrire', { jeton: 42 }),
  manquant: await appeler('ia_ecrire', {}),
};
resultat.pontFige = (() => {
  try {
    window.ovreliaBureau = { invoke: () => Promise.resolve('faux') };
  } catch (e) {}
  return window.ovreliaBureau.invoke !== undefined && Object.isFrozen(window.ovreliaBureau);
})();

const violations = [];
document.addEventListener('securitypolicyviolation', (e) =>
  violations.push({ directive: e.effectiveDirective, adresse: e.blockedURI }),
);
const essayerFetch = async (adresse) => {
  try {
    await fetch(adresse, { mode: 'no-cors', cache: 'no-store' });
    return 'permis';
  } catch (e) {
    return 'bloque';
  }
};
resultat.fetchAutre = await essayerFetch(parametres.autre + '/fetch');
resultat.fetchService = await essayerFetch(parametres.service + '/sonde');
// The service answers the page as it would a browser: cross-origin, with
// the session's credentials and the bearer header.
resultat.appelService = await fetch(parametres.service + '/moi', {
  credentials: 'include',
  headers: { authorization: 'Bearer ' + parametres.jeton },
}).then(
  (reponse) => reponse.json(),
  (e) => String(e),
);
resultat.scriptAutre = await new Promise((fin) => {
  const script = document.createElement('script');
  script.src = parametres.autre + '/script.js';
  script.onload = () => fin('charge');
  script.onerror = () => fin('bloque');
  document.head.append(script);
});
// Violation events are delivered as tasks of their own.
await attendre(() => violations.length >= 2, 5000);
resultat.violations = violations;

// No speculative connection either, hinted or made for a clicked link.
const indice = document.createElement('link');
indice.rel = 'preconnect';
indice.href = parametres.autre;
document.head.append(indice);
// The host keeps the page in its window: no navigation away, no new window.
const lien = document.createElement('a');
lien.href = parametres.autre + '/navigation';
document.body.append(lien);
lien.click();
resultat.nouvelleFenetre = window.open(parametres.autre + '/fenetre') === null ? 'refusee' : 'ouverte';
await new Promise((fin) => setTimeout(fin, 500));
resultat.adresseFinale = location.href;
return resultat;
