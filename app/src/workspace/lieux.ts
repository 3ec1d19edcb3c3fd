// Country and currency names from the platform's locale data, in the UI language.
import { localeIntl } from '../i18n';

export function nomPays(code: string, langue: string): string {
  try {
    return new Intl.DisplayNames([localeIntl(langue)], { type: 'region' }).of(code) ?? code;
  } catch {
    return code;
  }
}

export function nomDevise(code: string, langue: string): string {
  try {
    return new Intl.DisplayNames([localeIntl(langue)], { type: 'currency' }).of(code) ?? code;
  } catch {
    return code;
  }
}

export function paysTries<T extends { code: string }>(pays: T[], langue: string): T[] {
  const collateur = new Intl.Collator(localeIntl(langue));
  return [...pays].sort((a, b) => collateur.compare(nomPays(a.code, langue), nomPays(b.code, langue)));
}
