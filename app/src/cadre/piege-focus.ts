// While a modal dialog is open, the keyboard stays inside it: Tab from its
// last control goes back to its first (Shift+Tab the other way), and a focus
// that lands behind it (a click on the backdrop, a screen reader's jump) is
// brought back. One listener serves every dialog: a dialog only has to be
// marked aria-modal="true"; the topmost one (last in the document) wins.
const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function dialogueOuvert(doc: Document): HTMLElement | null {
  const modaux = doc.querySelectorAll<HTMLElement>('[aria-modal="true"]');
  return modaux.length ? modaux[modaux.length - 1] : null;
}

export function focalisablesDe(racine: HTMLElement): HTMLElement[] {
  return [...racine.querySelectorAll<HTMLElement>(FOCALISABLES)].filter(
    (e) => e.getClientRects().length > 0 || e === racine.ownerDocument.activeElement,
  );
}

export function installerPiegeFocus(doc: Document = document): () => void {
  const clavier = (e: KeyboardEvent) => {
    if (e.key !== 'Tab') return;
    const dialogue = dialogueOuvert(doc);
    if (!dialogue) return;
    const elements = focalisablesDe(dialogue);
    if (elements.length === 0) {
      e.preventDefault();
      return;
    }
    const premier = elements[0];
    const dernier = elements[elements.length - 1];
    const actif = doc.activeElement;
    if (!dialogue.contains(actif)) {
      e.preventDefault();
      premier.focus();
    } else if (e.shiftKey && actif === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && actif === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };
  const entree = (e: FocusEvent) => {
    const dialogue = dialogueOuvert(doc);
    const cible = e.target as Node | null;
    if (!dialogue || !cible || dialogue.contains(cible)) return;
    // A tooltip layer or a menu opened by the dialog sits outside it: only the page behind is refused.
    if ((cible as Element).closest?.('[role="menu"], [role="listbox"], [role="tooltip"]')) return;
    (focalisablesDe(dialogue)[0] ?? dialogue).focus();
  };
  doc.addEventListener('keydown', clavier, true);
  doc.addEventListener('focusin', entree);
  return () => {
    doc.removeEventListener('keydown', clavier, true);
    doc.removeEventListener('focusin', entree);
  };
}
