// A library keeps the name it was created with, in the language of that first
// start. While it bears the untouched default name, it is shown in the
// interface's language; a name the company gave is shown as it stands.
import type { TFunction } from 'i18next';
import { ar } from '../i18n/ar';
import { en } from '../i18n/en';
import { fr } from '../i18n/fr';

const NOMS_PAR_DEFAUT = new Set([fr, en, ar].map((d) => d.ressources.bibliotheques.nomParDefaut));

export function nomDeBibliotheque(nom: string | null | undefined, t: TFunction): string {
  if (!nom) return t('ressources.bibliotheques.sansNom');
  return NOMS_PAR_DEFAUT.has(nom) ? t('ressources.bibliotheques.nomParDefaut') : nom;
}
