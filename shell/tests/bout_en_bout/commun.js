// Helpers for the scripts the host's test hook runs inside the page. Each
// script is the body of an async function; `parametres` is set by the test.
const attendre = async (condition, limite = 30000) => {
  const debut = Date.now();
  for (;;) {
    const valeur = condition();
    if (valeur) return valeur;
    if (Date.now() - debut > limite) return null;
    await new Promise((fin) => setTimeout(fin, 50));
  }
};
const appeler = async (commande, args) => {
  try {
    return { valeur: await window.ovreliaBureau.invoke(commande, args) };
  } catch (e) {
    return { erreur: String(e) };
  }
};
// The page renders only once the engine has loaded: without a signed-in
// user it shows the sign-in form (or an alert when something failed).
const etatPage = async () => {
  await attendre(() => document.querySelector('.carte-connexion h1, [role="alert"]'));
  return {
    titre: document.title,
    adresse: location.href,
    moteur: document.querySelector('.carte-connexion h1')?.textContent ?? null,
    alerte: document.querySelector('[role="alert"]')?.textContent ?? null,
    pont: typeof window.ovreliaBureau?.invoke,
    contexteSur: window.isSecureContext,
    uuid: typeof crypto.randomUUID === 'function' ? crypto.randomUUID().length : null,
  };
};
