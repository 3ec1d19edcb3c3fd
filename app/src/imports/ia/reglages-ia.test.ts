// The user's AI settings: the keyring holds the key in the desktop host, local
// storage never does, and stored values are read field by field.
import { beforeEach, describe, expect, it } from 'vitest';
import type { PontBureau } from '../../synchro/pont-bureau';
import { lireReglages, MagasinReglagesIA, REGLAGES_PAR_DEFAUT } from './reglages-ia';
import { installerStockageLocal } from './stockage-local-de-test';

function trousseau(initial: string | null) {
  const commandes: string[] = [];
  let valeur = initial;
  const p: PontBureau = {
    async invoke(commande, args) {
      commandes.push(commande);
      if (commande === 'ia_lire') return valeur;
      if (commande === 'ia_ecrire') valeur = args?.config ?? null;
      if (commande === 'ia_effacer') valeur = null;
      return null;
    },
  };
  return { p, commandes, lu: () => valeur };
}

describe('AI provider settings', () => {
  beforeEach(() => void installerStockageLocal());

  it('reads stored values field by field with their defaults', () => {
    expect(lireReglages({ fournisseur: 'mistral', modele: '  ', cle: 'k', baseUrl: '' })).toEqual({ ...REGLAGES_PAR_DEFAUT, cle: 'k' });
    expect(lireReglages('x')).toEqual(REGLAGES_PAR_DEFAUT);
    expect(lireReglages({ fournisseur: 'openai', modele: 'gpt-4o', baseUrl: 'https://h/v1' }).fournisseur).toBe('openai');
  });

  it('keeps the key in the keyring in the desktop host, never in local storage', async () => {
    const t = trousseau(JSON.stringify({ fournisseur: 'openai', modele: 'gpt-4o', cle: 'sk-ancienne', baseUrl: '' }));
    const m = new MagasinReglagesIA(t.p);
    expect((await m.charger()).cle).toBe('sk-ancienne');
    await m.modifier({ cle: 'sk-nouvelle' });
    expect(JSON.parse(t.lu() ?? '{}').cle).toBe('sk-nouvelle');
    expect(localStorage.getItem('ovrelia.ia.config')).not.toContain('sk-');
    await m.effacerCle();
    expect(t.commandes.slice(-1)).toEqual(['ia_effacer']);
    expect(t.lu()).toBeNull();
  });

  it('outside the host keeps the key in memory only, and ignores one left in local storage', async () => {
    localStorage.setItem('ovrelia.ia.config', JSON.stringify({ fournisseur: 'gemini', modele: 'm', cle: 'laissee' }));
    const m = new MagasinReglagesIA(null);
    expect((await m.charger()).cle).toBe('');
    await m.modifier({ cle: 'en-memoire' });
    expect(m.actuels.cle).toBe('en-memoire');
    expect(localStorage.getItem('ovrelia.ia.config')).not.toContain('en-memoire');
  });
});
