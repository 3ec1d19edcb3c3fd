// The screen of each affaire section. A section without its screen yet shows
// its title and a plain "not available yet" line.
import type { ComponentType } from 'react';
import { EditeurMetre } from '../../takeoff/EditeurMetre';
import type { SectionAffaire } from '../app/sections';

export interface ProprietesSection {
  affaireId: string;
}

export const ecransDesSections: Partial<Record<SectionAffaire, ComponentType<ProprietesSection>>> = {
  metre: EditeurMetre,
};
