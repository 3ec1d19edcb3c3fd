import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { creerEspace, type EspaceDeTravail } from './espace';
import { chargerMoteurNode, outilNatif } from './charger-en-node';
import { ErreurMetre } from './erreurs';
import type { Moteur } from './moteur';
import { StockageDeTest } from './stockage-de-test';
import {
  creerAffaire,
  creerAffaireReglee,
  changerStatut,
  etatMagasin,
  fusionnerMagasin,
  historique,
  listeAffaires,
  listeAffairesAvecEtapes,
  type ModeleCreation,
  modifierAffaire,
  purger,
  type RefusCreation,
} from './workspace';
import { appliquerRessources, bibliothequesProposees } from './pricing';
import { construireMetre } from '../takeoff/fixture-de-test';
import { appliquerMetre, documentMetre, initialiserModele } from './takeoff';
import { appelerEspace } from './appel';
import { type OperationEspace } from './operations';

// Same deterministic ports as the native tool's --maintenant and --ids.
function portsFixes(stockage: StockageDeTest) {
  let ms = 0;
  let n = 0;
  return {
    stockage,
    maintenant: () => {
      const t = ms++;
      const p = (x: number, l = 2) => String(x).padStart(l, '0');
      return `2026-12-13T10:${p(Math.floor(t / 60000) % 60)}:${p(Math.floor(t / 1000) % 60)}.${p(t % 1000, 3)}Z`;
    },
    nouvelId: () => `t-${++n}`,
    journal: () => {},
  };
}

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

const script: [OperationEspace, object][] = [
  ['affaires.creer', { champs: { nom: 'Lycée de Korhogo', client: 'DREN', pays: 'CI', devise: 'XOF', dateLimiteRemise: '2026-12-20' } }],
  ['metre.initialiserModele', { affaire: 't-2', modele: 'batiment' }],
  ['metre.appliquer', { affaire: 't-2', operation: 'ajouterPoste', arguments: { selection: 't-6' } }],
  ['metre.appliquer', { affaire: 't-2', operation: 'ajouterLigne', arguments: { selection: 't-25' } }],
  [
    'metre.appliquer',
    {
      affaire: 't-2',
      operation: 'modifierChamps',
      arguments: {
        changements: [
          { id: 't-26', champs: { longueur: '3.5', nombre: '2' } },
          { id: 't-25', champs: { unite: 'ml', designation: 'Béton « propre » \n' } },
        ],
      },
    },
  ],
  ['annuler', { magasin: 'metre', affaire: 't-2' }],
  ['retablir', { magasin: 'metre', affaire: 't-2' }],
  ['affaires.creer', { champs: { nom: 'Dispensaire' } }],
  ['parametres.changerPays', { pays: 'CM' }],
  ['modeles.enregistrer', { affaire: 't-2', nom: ' Lycée type ', inclurePostes: true }],
  ['affaires.changerStatut', { id: 't-27', statut: 'remise' }],
  ['affaires.supprimer', { id: 't-27' }],
];

describe('workspace in WebAssembly', () => {
  it('writes the same envelopes, byte for byte, as the native engine', () => {
    const stockage = new StockageDeTest();
    const espace = creerEspace(moteur, portsFixes(stockage));
    purger(espace);
    for (const [op, args] of script) appelerEspace(espace, op, args);
    espace.detruire();

    const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-espace-'));
    writeFileSync(join(dossier, 'script.json'), JSON.stringify(script));
    const fichier = join(dossier, 'espace.json');
    execFileSync(outilNatif, [
      'espace',
      fichier,
      '--script',
      join(dossier, 'script.json'),
      '--maintenant',
      '2026-12-13T10:00:00.000Z',
      '--ids',
      't',
    ]);
    const natif = JSON.parse(readFileSync(fichier, 'utf8')) as Record<string, string>;

    expect(Object.keys(natif).sort()).toEqual([...stockage.valeurs.keys()].sort());
    for (const [cle, valeur] of stockage.valeurs) expect(valeur, cle).toBe(natif[cle]);
    expect(JSON.parse(natif['ovrelia.modeles.prototype']).state.modeles[0].nom).toBe('Lycée type');
    const metre = JSON.parse(natif['ovrelia.metre.prototype']).state.metres['t-2'];
    expect(metre.noeuds['t-26']).toMatchObject({ type: 'ligne', longueur: '3.5', nombre: '2' });
    expect(metre.noeuds['t-25']).toMatchObject({ code: '2.1.1', unite: 'ml' });
    expect(Object.keys(JSON.parse(natif['ovrelia.affaires.prototype']).state.affaires)).toEqual(['t-2']);
  });

  it('restores what a previous instance wrote, without its undo history', () => {
    const stockage = new StockageDeTest();
    const premier = creerEspace(moteur, { stockage });
    const id = creerAffaire(premier, { nom: 'Route de Bouaké' });
    initialiserModele(premier, id, 'route');
    const ajout = appliquerMetre(premier, id, {
      operation: 'ajouterPoste',
      arguments: { selection: documentMetre(premier, id).enfants.racine[3] },
    });
    expect(ajout.applique).toBe(true);
    premier.detruire();

    const second = creerEspace(moteur, { stockage });
    expect(listeAffaires(second, '2026-12-13').map((e) => e.affaire.nom)).toEqual(['Route de Bouaké']);
    const metre = documentMetre(second, id);
    expect(metre.noeuds[ajout.id!]).toMatchObject({ type: 'poste', code: '301' });
    expect(historique(second, 'metre', id)).toEqual({ passe: 0, futur: 0 });
    second.detruire();
  });

  it('notifies after the call, keeps snapshots stable between changes, and survives a full storage', () => {
    const stockage = new StockageDeTest();
    const espace: EspaceDeTravail = creerEspace(moteur, { stockage, journal: () => {} });
    const vus: string[] = [];
    const fin = espace.abonner('affaires', () => vus.push(`affaires:${listeAffaires(espace, '2026-12-13').length}`));
    const avant = listeAffaires(espace, '2026-12-13');
    expect(listeAffaires(espace, '2026-12-13')).toBe(avant);

    stockage.plein = true;
    const id = creerAffaire(espace, { nom: 'Pont' });
    expect(vus).toEqual(['affaires:1']);
    expect(stockage.getItem('ovrelia.affaires.prototype')).toBeNull();
    expect(listeAffaires(espace, '2026-12-13')).not.toBe(avant);

    fin();
    modifierAffaire(espace, id, { nom: 'Pont sur la Comoé' });
    expect(vus).toEqual(['affaires:1']);

    expect(() =>
      appliquerMetre(espace, id, { operation: 'inserer', arguments: { noeud: { id: 'x', parent: 'racine', type: 'ligne' }, index: 0 } }),
    ).toThrowError(
      new ErreurMetre({ code: 'metre.placement', parametres: { type: 'ligne' }, message: 'Un ligne ne peut pas être placé ici' }),
    );
    espace.detruire();
  });
});

describe('creating an affaire in one step', () => {
  it('writes the affaire with its library and take-off, or nothing and the refusal', () => {
    const espace = creerEspace(moteur, { stockage: new StockageDeTest(), journal: () => {} });
    purger(espace);
    const bibliotheque = appliquerRessources(espace, { operation: 'creerBibliotheque', arguments: { champs: { nom: 'Principale' } } }).id!;
    expect(bibliothequesProposees(espace).choix.map((b) => b.id)).toContain(bibliotheque);
    const champs = { nom: 'Lycée', pays: 'CI', devise: 'XOF' };
    const revision = espace.revision('affaires');
    for (const [bib, modele, code] of [
      ['inconnue', null, 'bibliothequeInconnue'],
      [bibliotheque, { cle: 'pas-un-modele' }, 'modeleInconnu'],
      [bibliotheque, { cle: 'techniques', corps: [] }, 'corpsRequis'],
      [bibliotheque, { entreprise: 'absent' }, 'modeleInconnu'],
    ] as [string, ModeleCreation, RefusCreation['code']][]) {
      expect(creerAffaireReglee(espace, champs, bib, modele)).toEqual({ id: null, refus: { code, champ: expect.any(String) } });
    }
    expect(creerAffaireReglee(espace, { ...champs, pays: 'ZZ' }, null)).toMatchObject({
      id: null,
      refus: { code: 'paysInconnu', champ: 'pays' },
    });
    expect(espace.revision('affaires')).toBe(revision);

    const cree = creerAffaireReglee(espace, champs, bibliotheque, { cle: 'route', traductions: {} });
    expect(cree.refus).toBeNull();
    const id = cree.id!;
    expect(listeAffaires(espace, '2026-12-13').map((e) => e.affaire.id)).toEqual([id]);
    expect(documentMetre(espace, id).enfants.racine.length).toBeGreaterThan(0);
    expect(etatMagasin<{ etat: { affectations: Record<string, string | null> } }>(espace, 'ressources').etat.affectations[id]).toBe(
      bibliotheque,
    );
    // Born settled: nothing to undo.
    expect(historique(espace, 'metre', id)).toEqual({ passe: 0, futur: 0 });
    espace.detruire();
  });
});

describe('the next step of each affaire on the list', () => {
  it('is given for a study only when asked, and follows its take-off and status', () => {
    const espace = creerEspace(moteur, { stockage: new StockageDeTest(), journal: () => {} });
    purger(espace);
    const jour = '2026-12-13';
    const id = creerAffaire(espace, { nom: 'Lycée' });
    const etape = () => listeAffairesAvecEtapes(espace, jour)[0]!.etape;
    expect(listeAffaires(espace, jour)[0]!.etape).toBeNull();
    expect(etape()).toEqual({ code: 'commencer', compte: null, section: 'metre', avancement: 0 });
    // Read again without a change: the same value, so React sees no new snapshot.
    expect(listeAffairesAvecEtapes(espace, jour)).toBe(listeAffairesAvecEtapes(espace, jour));

    fusionnerMagasin(espace, 'metre', {
      metres: {
        [id]: construireMetre([
          { poste: 'P', unite: 'u' },
          { poste: 'Q', unite: 'u', quantiteSaisie: '2' },
        ]),
      },
    });
    expect(etape()).toEqual({ code: 'mesurer', compte: 1, section: 'metre', avancement: 0 });
    appliquerMetre(espace, id, { operation: 'modifierChamps', arguments: { changements: [{ id: 'P', champs: { quantiteSaisie: '3' } }] } });
    expect(etape()).toMatchObject({ code: 'chiffrer', compte: 2, section: 'prix' });

    changerStatut(espace, id, 'remise');
    expect(listeAffaires(espace, jour)[0]!.etape).toMatchObject({ code: 'attendre', section: null });
    espace.detruire();
  });
});
