// Interface languages: French (reference), English and Arabic (right to left).
import i18next, { type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { ar } from './ar';
import { en } from './en';
import { fr } from './fr';

export type Langue = 'fr' | 'en' | 'ar';
export const langues: Langue[] = ['fr', 'en', 'ar'];
const CLE_LANGUE = 'ovrelia.langue';

export function langueStockee(): Langue {
  try {
    const v = globalThis.localStorage?.getItem(CLE_LANGUE);
    return v === 'fr' || v === 'en' || v === 'ar' ? v : 'fr';
  } catch {
    return 'fr';
  }
}

function appliquerAuDocument(langue: Langue) {
  if (typeof document === 'undefined') return;
  document.documentElement.lang = langue;
  document.documentElement.dir = langue === 'ar' ? 'rtl' : 'ltr';
}

export async function initialiserLangues(langue: Langue = langueStockee()): Promise<i18n> {
  await i18next.use(initReactI18next).init({
    resources: { fr: { translation: fr }, en: { translation: en }, ar: { translation: ar } },
    lng: langue,
    fallbackLng: 'fr',
    // Placeholders are inserted as they are; React escapes what it renders.
    interpolation: { escapeValue: false },
    returnNull: false,
  });
  appliquerAuDocument(langue);
  return i18next;
}

export async function changerLangue(langue: Langue) {
  await i18next.changeLanguage(langue);
  appliquerAuDocument(langue);
  try {
    globalThis.localStorage?.setItem(CLE_LANGUE, langue);
  } catch {
    /* the choice still applies to this run */
  }
}

/** The locale used by Intl for numbers, dates and names. */
export function localeIntl(langue: string): string {
  return langue === 'ar' ? 'ar' : langue === 'en' ? 'en-GB' : 'fr-FR';
}
