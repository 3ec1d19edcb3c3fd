// Dates in the interface language. Calendar dates ("2026-12-13") are days,
// not instants: they are read and shown in UTC so that no time zone moves them.
import { localeIntl } from '../i18n';

/** "13 déc. 2026", "13 Dec 2026", in the language; text that is not a date is shown as it is. */
export function dateMoyenne(iso: string, langue: string): string {
  const d = new Date(iso.length === 10 ? `${iso}T00:00:00Z` : iso);
  if (Number.isNaN(d.getTime())) return iso;
  return new Intl.DateTimeFormat(localeIntl(langue), { dateStyle: 'medium', timeZone: 'UTC' }).format(d);
}

/** "tomorrow", "yesterday", "today", "in 3 days" in the UI language. */
export function joursRelatifs(jours: number, langue: string): string {
  return new Intl.RelativeTimeFormat(localeIntl(langue), { numeric: 'auto' }).format(jours, 'day');
}
