// Display of decimal texts in the interface language, worked on the text
// itself so that no value goes through binary floating point. Intl only
// gives the language's symbols and layout (digits, separators, where the sign
// and the currency go), read once from a sample number; the digits shown are
// those of the text, rounded half up (ties away from zero).
import { localeIntl } from '../i18n';

interface Symboles {
  chiffres: string[];
  groupe: string;
  decimal: string;
  groupeDesQuatre: boolean;
  negatif: Intl.NumberFormatPart[];
  positif: Intl.NumberFormatPart[];
}

const symboles = new Map<string, Symboles | null>();

/** The layout of a formatter; null when Intl refuses the options (an unknown currency code). */
function symbolesDe(langue: string, options: Intl.NumberFormatOptions = {}): Symboles | null {
  const locale = localeIntl(langue);
  const cle = `${locale}|${JSON.stringify(options)}`;
  if (symboles.has(cle)) return symboles.get(cle)!;
  let s: Symboles | null;
  try {
    const f = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1, ...options });
    const simple = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
    const partie = (n: number, type: string) => f.formatToParts(n).find((p) => p.type === type)?.value ?? '';
    s = {
      chiffres: Array.from({ length: 10 }, (_, i) => simple.format(i)),
      groupe: partie(1234567, 'group') || ',',
      decimal: partie(1.5, 'decimal') || '.',
      groupeDesQuatre: simple.formatToParts(1234).some((p) => p.type === 'group'),
      negatif: f.formatToParts(-1.5),
      positif: f.formatToParts(1.5),
    };
  } catch {
    s = null;
  }
  symboles.set(cle, s);
  return s;
}

const DECIMAL_SIMPLE = /^(-?)(\d*)(?:\.(\d*))?$/;

/** Adds one unit in the last place of a digit string ("199" gives "200", "99" gives "100"). */
function plusUn(chiffres: string): string {
  const t = chiffres.split('');
  let i = t.length - 1;
  while (i >= 0 && t[i] === '9') t[i--] = '0';
  if (i < 0) return '1' + t.join('');
  t[i] = String(Number(t[i]) + 1);
  return t.join('');
}

/**
 * Rounds plain decimal text half up to `decimales` places; null when the text is not plain decimal.
 * Trailing zeros are dropped unless `fixe`, which pads the fraction to exactly `decimales` digits.
 */
export function arrondirTexte(
  texte: string,
  decimales: number,
  fixe = false,
): { negatif: boolean; entier: string; fraction: string } | null {
  const m = DECIMAL_SIMPLE.exec(texte.trim());
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return null;
  let entier = m[2].replace(/^0+(?=\d)/, '') || '0';
  let fraction = m[3] ?? '';
  if (fraction.length > decimales) {
    const hausse = fraction.charCodeAt(decimales) >= 53; // '5'
    fraction = fraction.slice(0, decimales);
    if (hausse) {
      const tout = plusUn(entier + fraction);
      entier = tout.slice(0, tout.length - decimales) || '0';
      fraction = tout.slice(tout.length - decimales);
    }
  }
  fraction = fixe ? fraction.padEnd(decimales, '0') : fraction.replace(/0+$/, '');
  const negatif = m[1] === '-' && (/[1-9]/.test(entier) || /[1-9]/.test(fraction));
  return { negatif, entier, fraction };
}

/** The rounded number laid out as the formatter would: digits, groups, sign and any currency. */
function composer(n: { negatif: boolean; entier: string; fraction: string }, s: Symboles): string {
  const chiffres = (t: string) => t.replace(/\d/g, (c) => s.chiffres[Number(c)]);
  let entier = n.entier;
  if (entier.length > (s.groupeDesQuatre ? 3 : 4)) {
    const groupes: string[] = [];
    for (let fin = entier.length; fin > 0; fin -= 3) groupes.unshift(entier.slice(Math.max(0, fin - 3), fin));
    entier = groupes.map(chiffres).join(s.groupe);
  } else entier = chiffres(entier);
  let sortie = '';
  for (const p of n.negatif ? s.negatif : s.positif) {
    if (p.type === 'integer') sortie += entier;
    else if (p.type === 'decimal') sortie += n.fraction ? s.decimal : '';
    else if (p.type === 'fraction') sortie += chiffres(n.fraction);
    else if (p.type === 'group') sortie += s.groupe;
    else sortie += p.value;
  }
  return sortie;
}

/** Decimal text in the language's number format, at most `decimales` decimals; text that is not a plain decimal is shown as it is. */
export function formaterDecimal(texte: string, langue: string, decimales = 3): string {
  const n = arrondirTexte(texte, decimales);
  const s = symbolesDe(langue);
  return n && s ? composer(n, s) : texte;
}

/** Decimal text with exactly `decimales` decimals (a K to 4 places). */
export function formaterFixe(texte: string, langue: string, decimales: number): string {
  const n = arrondirTexte(texte, decimales, true);
  const s = symbolesDe(langue);
  return n && s ? composer(n, s) : texte;
}

/** A take-off quantity: at most three decimals. */
export function formaterQuantite(texte: string, langue: string): string {
  return formaterDecimal(texte, langue, 3);
}

/**
 * An amount in the currency style of the language, with exactly the currency's
 * `decimales` (the engine's, see the DQE view). A code Intl does not know is
 * written after the number.
 */
export function formaterMontant(texte: string, devise: { code: string; decimales: number }, langue: string): string {
  const n = arrondirTexte(texte, devise.decimales, true);
  if (!n) return texte;
  const monnaie = symbolesDe(langue, { style: 'currency', currency: devise.code });
  if (monnaie) return composer(n, monnaie);
  return `${composer(n, symbolesDe(langue)!)} ${devise.code}`;
}

/** Money on screen: the currency style of the language with at most `decimales` decimals (trailing zeros dropped). */
export function formaterArgent(texte: string, code: string, langue: string, decimales = 2): string {
  const n = arrondirTexte(texte, decimales);
  if (!n) return texte;
  const monnaie = symbolesDe(langue, { style: 'currency', currency: code });
  if (monnaie) return composer(n, monnaie);
  return `${composer(n, symbolesDe(langue)!)} ${code}`;
}

/**
 * An amount of a printed document: the language's number format with exactly
 * the currency's `decimales`, no currency sign; zero prints 0.
 */
export function formaterMontantImprime(texte: string, decimales: number, langue: string): string {
  const n = arrondirTexte(texte, decimales, true);
  const s = symbolesDe(langue);
  if (!n || !s) return texte;
  if (!/[1-9]/.test(n.entier + n.fraction)) return composer({ negatif: false, entier: '0', fraction: '' }, s);
  return composer(n, s);
}

/**
 * A percentage, at most `decimales` decimals, its sign after a no-break space
 * ("42 %" in every language: the page sets it left to right in Arabic text).
 */
export function formaterPourcentage(texte: string, langue: string, decimales = 2): string {
  return `${formaterDecimal(texte, langue, decimales)}\u00a0%`;
}

/** Stored decimal text as the user edits it: the language's decimal comma when it has one. */
export function texteAEditer(texte: string, langue: string): string {
  return symbolesDe(langue)?.decimal === ',' && DECIMAL_SIMPLE.test(texte) ? texte.replace('.', ',') : texte;
}
