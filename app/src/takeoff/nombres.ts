// Display of decimal texts in the interface language, worked on the text
// itself so that no value goes through binary floating point. At most three
// decimals are shown, rounded half up (ties away from zero).
import { localeIntl } from '../i18n';

interface Symboles {
  chiffres: string[];
  groupe: string;
  decimal: string;
  groupeDesQuatre: boolean;
  negatif: Intl.NumberFormatPart[];
  positif: Intl.NumberFormatPart[];
}

const symboles = new Map<string, Symboles>();

function symbolesDe(langue: string): Symboles {
  const locale = localeIntl(langue);
  let s = symboles.get(locale);
  if (!s) {
    const f = new Intl.NumberFormat(locale, { maximumFractionDigits: 3 });
    const partie = (n: number, type: string) => f.formatToParts(n).find((p) => p.type === type)?.value ?? '';
    s = {
      chiffres: Array.from({ length: 10 }, (_, i) => f.format(i)),
      groupe: partie(1234567, 'group') || ',',
      decimal: partie(1.5, 'decimal') || '.',
      groupeDesQuatre: f.formatToParts(1234).some((p) => p.type === 'group'),
      negatif: f.formatToParts(-1.5),
      positif: f.formatToParts(1.5),
    };
    symboles.set(locale, s);
  }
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

/** Rounds plain decimal text half up to `decimales` places; null when the text is not plain decimal. */
export function arrondirTexte(texte: string, decimales: number): { negatif: boolean; entier: string; fraction: string } | null {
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
  fraction = fraction.replace(/0+$/, '');
  const negatif = m[1] === '-' && (/[1-9]/.test(entier) || fraction !== '');
  return { negatif, entier, fraction };
}

/** Decimal text in the language's number format, at most 3 decimals; text that is not a plain decimal is shown as it is. */
export function formaterDecimal(texte: string, langue: string, decimales = 3): string {
  const n = arrondirTexte(texte, decimales);
  if (!n) return texte;
  const s = symbolesDe(langue);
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
    else sortie += p.value;
  }
  return sortie;
}

/** Stored decimal text as the user edits it: the language's decimal comma when it has one. */
export function texteAEditer(texte: string, langue: string): string {
  return symbolesDe(langue).decimal === ',' && DECIMAL_SIMPLE.test(texte) ? texte.replace('.', ',') : texte;
}
