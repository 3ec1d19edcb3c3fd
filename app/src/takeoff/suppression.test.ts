import i18next from 'i18next';
import { beforeAll, expect, it } from 'vitest';
import { fr } from '../i18n/fr';
import { metreExemple, vueDeTest } from './fixture-de-test';
import { demandeDeSuppression } from './suppression';

const t = i18next.createInstance();
beforeAll(async () => {
  await t.init({ lng: 'fr', resources: { fr: { translation: fr } }, interpolation: { escapeValue: false } });
});

it('asks before removing a lot or poste with content, naming what goes with it', async () => {
  const { vue } = await vueDeTest(metreExemple());
  const demande = (id: string) => {
    const r = vue.noeud([], id)!.rangee;
    return demandeDeSuppression(r.noeud, r.comptes ?? undefined, t.t);
  };
  expect(demande('GO')).toEqual({
    titre: 'Supprimer ce lot ?',
    message: '« Gros œuvre » sera supprimé avec tout son contenu : 1 sous-lot, 4 postes, 5 lignes.',
  });
  expect(demande('SL')?.message).toBe('« Élévations » sera supprimé avec tout son contenu : 2 postes, 3 lignes.');
  expect(demande('P2')).toEqual({ titre: 'Supprimer ce poste ?', message: '« sans nom » sera supprimé avec tout son contenu : 2 lignes.' });
  expect(demande('P4')).toBeNull();
  expect(demande('L1')).toBeNull();
});
