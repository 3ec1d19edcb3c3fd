import type { Role } from '../../synchro/compte';
import type { RubriqueParametres } from '../../cadre/sections';

// Roles that may change each settings rubrique.
export const rolesAutorises: Record<RubriqueParametres, Role[] | 'tous'> = {
  entreprise: ['admin'],
  chiffrage: ['admin', 'chiffreur'],
  equipe: 'tous',
  modeles: ['admin', 'chiffreur'],
  donnees: 'tous',
  ia: 'tous',
};

export function peutModifier(rubrique: RubriqueParametres, role: Role | undefined): boolean {
  const roles = rolesAutorises[rubrique];
  return roles === 'tous' || (!!role && roles.includes(role));
}
