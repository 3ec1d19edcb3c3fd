// The engine's codes are worded in the three languages with the engine's
// parameters; anything the page cannot word shows the engine's own text.
import i18next, { type TFunction } from 'i18next';
import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import { evaluerFormule, tableDesMessages } from '../engine/core';
import { CalcError, ErreurMetre, lireReponse } from '../engine/erreurs';
import { calculerMetre } from '../engine/takeoff';
import type { Metre } from '../engine/types';
import { ar } from './ar';
import { en } from './en';
import { fr } from './fr';
import { codesConnus, formulerDiagnostic, formulerErreur, parametresDe, texteDErreur } from './formuler';

const parametresMoteur = (francais: string) => [...francais.matchAll(/\{([^}]+)\}/g)].map((m) => m[1]).sort();

function texte(dico: object, chemin: string): unknown {
  return chemin.split('.').reduce<unknown>((o, k) => (o as Record<string, unknown> | undefined)?.[k], dico);
}

describe('the dictionaries against the engine table', () => {
  let table: { code: string; francais: string }[];
  beforeAll(async () => {
    table = tableDesMessages(await chargerMoteurNode());
  });

  it('word every code in fr, en and ar with the engine parameters', () => {
    for (const { code, francais } of table) {
      for (const [langue, dico] of [
        ['fr', fr],
        ['en', en],
        ['ar', ar],
      ] as const) {
        const t = texte(dico, `moteur.codes.${code}`);
        expect(typeof t, `${langue} ${code}`).toBe('string');
        expect(parametresDe(t as string).sort(), `${langue} ${code}`).toEqual(parametresMoteur(francais));
      }
      // French is the engine's own wording.
      expect(texte(fr, `moteur.codes.${code}`), code).toBe(francais.replace(/\{([^}]+)\}/g, '{{$1}}'));
    }
  });

  it('know no code the engine does not send', () => {
    expect(codesConnus().sort()).toEqual(table.map((l) => l.code).sort());
  });
});

describe('formulerErreur', () => {
  const t: Record<'fr' | 'en' | 'ar', TFunction> = {} as never;
  beforeAll(async () => {
    const instance = i18next.createInstance();
    await instance.init({
      resources: { fr: { translation: fr }, en: { translation: en }, ar: { translation: ar } },
      lng: 'fr',
      fallbackLng: 'fr',
    });
    for (const l of ['fr', 'en', 'ar'] as const) t[l] = instance.getFixedT(l);
  });

  const cas: { code: string; parametres: Record<string, string>; fr: string; en: string; ar: string }[] = [
    { code: 'formule.divisionParZero', parametres: {}, fr: 'Division par zéro', en: 'Division by zero', ar: 'قسمة على صفر' },
    {
      code: 'formule.caractereNonAutorise',
      parametres: { caractere: '<#>' },
      fr: 'Caractère non autorisé : <#>',
      en: 'Character not allowed: <#>',
      ar: 'حرف غير مسموح به: <#>',
    },
    {
      code: 'json.invalide',
      parametres: { position: '12', detail: 'fin' },
      fr: 'JSON invalide (position 12) : fin',
      en: 'invalid JSON (position 12): fin',
      ar: 'JSON غير صالح (الموضع 12): fin',
    },
    // Parameters naming a thing of the product are worded too.
    {
      code: 'metre.placement',
      parametres: { type: 'ligne' },
      fr: 'Un ligne ne peut pas être placé ici',
      en: 'Cannot place a measurement line here',
      ar: 'لا يمكن وضع سطر قياس هنا',
    },
    {
      code: 'quantite.dimensionManquante',
      parametres: { dimension: 'hauteur' },
      fr: 'Dimension manquante : hauteur',
      en: 'Missing dimension: height',
      ar: 'بُعد مفقود: الارتفاع',
    },
    {
      code: 'k.champNegatif',
      parametres: { champ: 'aleas' },
      fr: 'Aléas ne peut pas être négatif',
      en: 'Contingencies cannot be negative',
      ar: 'لا يمكن أن تكون قيمة الطوارئ سالبة',
    },
    // A value the page has no word for is shown as sent.
    {
      code: 'metre.placement',
      parametres: { type: 'chapitre' },
      fr: 'Un chapitre ne peut pas être placé ici',
      en: 'Cannot place chapitre here',
      ar: 'لا يمكن وضع chapitre هنا',
    },
    { code: 'marge_faible', parametres: { valeur: '3.5' }, fr: 'Marge faible : 3.5 %', en: 'Low margin: 3.5 %', ar: 'هامش ضعيف: 3.5 %' },
    { code: 'erreur.autre', parametres: { message: 'texte libre' }, fr: 'texte libre', en: 'texte libre', ar: 'texte libre' },
  ];

  it('words a code with its parameters in each language', () => {
    for (const c of cas) {
      for (const langue of ['fr', 'en', 'ar'] as const) {
        expect(
          formulerErreur(t[langue], { code: c.code, parametres: c.parametres, message: 'message du moteur' }),
          `${langue} ${c.code}`,
        ).toBe(c[langue]);
      }
    }
  });

  it("shows the engine's message when it cannot word the error", () => {
    const message = 'Division par zéro';
    for (const erreur of [
      { message },
      { code: null, parametres: null, message },
      { code: 'code.venuPlusTard', parametres: {}, message },
      { code: 'formule', message }, // a family, not a code
      { code: 'formule.symboleInattendu', parametres: {}, message }, // a parameter missing
      { code: 'formule.symboleInattendu', message },
    ]) {
      expect(formulerErreur(t.en, erreur), JSON.stringify(erreur)).toBe(message);
    }
  });

  it('words the errors the facade raises, with or without a code', () => {
    const avecCode =
      '{"ok":false,"erreur":{"type":"CalcError","code":"formule.symboleInattendu","parametres":{"symbole":"("},"message":"Symbole inattendu : ("}}';
    const sansCode = '{"ok":false,"erreur":{"type":"ErreurMetre","message":"Un lot ne peut pas être placé ici"}}';
    const leve = (json: string) => {
      try {
        lireReponse(json);
      } catch (e) {
        return e;
      }
      throw new Error('aucune erreur levée');
    };
    const e = leve(avecCode) as CalcError;
    expect(e).toBeInstanceOf(CalcError);
    expect([e.code, e.parametres, e.message]).toEqual(['formule.symboleInattendu', { symbole: '(' }, 'Symbole inattendu : (']);
    expect(texteDErreur(t.en, e)).toBe('Unexpected symbol: (');
    const m = leve(sansCode) as ErreurMetre;
    expect(m).toBeInstanceOf(ErreurMetre);
    expect([m.code, m.parametres]).toEqual([undefined, {}]);
    expect(texteDErreur(t.ar, m)).toBe('Un lot ne peut pas être placé ici');
    expect(texteDErreur(t.en, new TypeError('x is undefined'))).toBe('x is undefined');
  });

  it('writes a diagnostic value in the number format of the language', () => {
    const d = { code: 'main_oeuvre_elevee', valeur: '62.25', message: "Main-d'œuvre : 62.25 % du déboursé sec" };
    expect(formulerDiagnostic(t.fr, d, 'fr')).toBe("Main-d'œuvre : 62,3 % du déboursé sec");
    expect(formulerDiagnostic(t.en, d, 'en')).toBe('Labour: 62.3 % of the direct cost');
    expect(formulerDiagnostic(t.en, { code: 'quantite_nulle', valeur: null, message: 'Quantité nulle ou absente' }, 'en')).toBe(
      'Zero or missing quantity',
    );
  });

  // Holds for an engine that sends codes and for one that sends only its French text.
  it("words the engine's own errors and failed take-off lines", async () => {
    const moteur = await chargerMoteurNode();
    let erreur: unknown;
    try {
      evaluerFormule(moteur, '2/0');
    } catch (e) {
      erreur = e;
    }
    expect(erreur).toBeInstanceOf(CalcError);
    const e = erreur as CalcError;
    expect(texteDErreur(t.fr, e)).toBe('Division par zéro');
    expect(texteDErreur(t.en, e)).toBe(e.code ? 'Division by zero' : e.message);

    const ligne = {
      parent: 'P',
      type: 'ligne',
      designation: '',
      deduction: false,
      nombre: '',
      longueur: '3',
      largeur: '2',
      hauteur: '',
      formule: '',
      referencePlan: '',
      note: '',
    } as const;
    const metre: Metre = {
      noeuds: {
        P: {
          id: 'P',
          parent: 'racine',
          type: 'poste',
          code: '1',
          designation: 'Béton',
          unite: 'm3',
          quantiteSaisie: '',
          origine: 'saisie',
          referencePlan: '',
          note: '',
        },
        a: { id: 'a', ...ligne },
      },
      enfants: { racine: ['P'], P: ['a'] },
    };
    const r = calculerMetre(moteur, metre).lignes.a;
    if (r.ok) throw new Error('la ligne sans hauteur est comptée');
    expect(formulerErreur(t.fr, r)).toBe('Dimension manquante : hauteur');
    expect(formulerErreur(t.ar, r)).toBe(r.code ? 'بُعد مفقود: الارتفاع' : r.message);
  });
});
