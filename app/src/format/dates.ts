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

/**
 * The time elapsed since an instant, in the language's relative wording: the largest of years (365 days),
 * months (30 days), days, hours and minutes that is reached, rounded to the nearest whole unit; "now" under a minute.
 */
export function tempsEcoule(iso: string, maintenant: number, langue: string): string {
  const instant = Date.parse(iso);
  if (Number.isNaN(instant)) return iso;
  const minutes = Math.max(0, maintenant - instant) / 60_000;
  const format = new Intl.RelativeTimeFormat(localeIntl(langue), { numeric: 'auto' });
  const unites: [Intl.RelativeTimeFormatUnit, number][] = [
    ['year', 365 * 1440],
    ['month', 30 * 1440],
    ['day', 1440],
    ['hour', 60],
    ['minute', 1],
  ];
  for (const [unite, taille] of unites) if (minutes >= taille) return format.format(-Math.round(minutes / taille), unite);
  return format.format(0, 'second');
}

/** Date and time of an instant in the language ("14 déc. 2026, 10:05"). */
export function dateHeure(iso: string, langue: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  return new Intl.DateTimeFormat(localeIntl(langue), { dateStyle: 'medium', timeStyle: 'short' }).format(d);
}
