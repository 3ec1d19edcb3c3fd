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

export function dateMoyenne(iso: string, langue: string): string {
  const d = new Date(iso.length === 10 ? `${iso}T00:00:00Z` : iso);
  if (Number.isNaN(d.getTime())) return iso;
  return new Intl.DateTimeFormat(localeIntl(langue), { dateStyle: 'medium', timeZone: 'UTC' }).format(d);
}

/** "tomorrow", "yesterday", "today", "in 3 days" in the UI language. */
export function joursRelatifs(jours: number, langue: string): string {
  return new Intl.RelativeTimeFormat(localeIntl(langue), { numeric: 'auto' }).format(jours, 'day');
}
