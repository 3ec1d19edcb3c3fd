import { describe, expect, it } from 'vitest';
import { stockageNavigateur } from '../engine/stockage-navigateur';
import { StockageDeTest } from '../engine/stockage-de-test';
import { demanderReinitialisation, reinitialiserSiDemande } from './reinitialisation';

describe('resetting the display from the error page', () => {
  it('removes the display keys at the next start only, even when a write put them back meanwhile', () => {
    const local = new StockageDeTest();
    const session = new StockageDeTest();
    const stockage = stockageNavigateur(local);
    local.setItem('ovrelia.onglets', '{"state":{"onglets":[{"id":"a","titre":"A"}]},"version":0}');
    local.setItem('ovrelia.vueAffaires', 'cartes');
    local.setItem('ovrelia.langue', 'ar');

    reinitialiserSiDemande(stockage, session); // nothing asked: nothing removed
    expect(local.getItem('ovrelia.onglets')).not.toBeNull();

    expect(demanderReinitialisation(session)).toBe(true);
    local.setItem('ovrelia.onglets', '{"state":{"onglets":[{"id":"b","titre":"B"}]},"version":0}'); // written as the page was left
    reinitialiserSiDemande(stockage, session);
    expect(local.getItem('ovrelia.onglets')).toBeNull();
    expect(local.getItem('ovrelia.vueAffaires')).toBeNull();
    expect(local.getItem('ovrelia.langue')).toBe('ar');

    local.setItem('ovrelia.vueAffaires', 'liste');
    reinitialiserSiDemande(stockage, session); // asked once, done once
    expect(local.getItem('ovrelia.vueAffaires')).toBe('liste');
  });
});
