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
const visible = (element) => !!element && element.getClientRects().length > 0;
// The form control named by a label, as a user finds it.
const champ = (libelle) =>
  [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(libelle))?.control ?? null;
const bouton = (texte) =>
  [...document.querySelectorAll('button, [role="menuitem"]')].find((b) => b.textContent.trim() === texte) ?? null;
// Types into a field the way a keyboard does, so that React sees the change.
const saisir = (element, valeur) => {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value').set.call(element, valeur);
  element.dispatchEvent(new Event('input', { bubbles: true }));
};
// The account menu's button, which shows the signed-in user's name.
const boutonCompte = (nom) =>
  [...document.querySelectorAll('button[aria-haspopup="menu"]')].find((b) => b.textContent.includes(nom)) ?? null;
const deuxImages = () => new Promise((fin) => requestAnimationFrame(() => requestAnimationFrame(fin)));
// What the screen shows once the affaire list, or else what `sinon` selects
// (the sign-in form, its error), is there.
const ecranCourant = async (nom, sinon) => {
  const liste = () => document.querySelector('.liste-affaires');
  await attendre(() => visible(liste()) || visible(document.querySelector(sinon)));
  await deuxImages();
  return {
    chemin: location.pathname,
    liste: visible(liste()),
    menuCompte: visible(boutonCompte(nom)),
    formulaire: visible(document.querySelector('.carte-connexion')),
    alerte: document.querySelector('[role="alert"]')?.textContent ?? null,
  };
};
// The current user as the service sees this token, without the page's cookies.
const moiAvecJeton = (jeton) =>
  fetch(parametres.service + '/auth/moi', { credentials: 'omit', headers: { authorization: 'Bearer ' + jeton } }).then(
    async (r) => ({ statut: r.status, email: r.ok ? (await r.json()).utilisateur.email : null }),
    (e) => ({ statut: String(e) }),
  );
