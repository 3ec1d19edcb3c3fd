// The contract's revision formula: collapsed, the formula written out (or
// "none"); expanded, its fixed part, its terms and the check's sum and errors.
// Every field is written when it loses the focus or on Enter, if changed.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useConfirmation } from '../cadre/Confirmation';
import type { FormuleRevision, VueSituations } from '../engine/execution';
import { formaterDecimal } from '../format';
import { texteDErreur } from '../i18n/formuler';

function ChampTexte(p: { libelle: string; valeur: string; desactive: boolean; ltr?: boolean; ecrire: (v: string) => void }) {
  const [texte, setTexte] = useState(p.valeur);
  useEffect(() => setTexte(p.valeur), [p.valeur]);
  const valider = () => texte !== p.valeur && p.ecrire(texte);
  return (
    <input
      aria-label={p.libelle}
      dir={p.ltr ? 'ltr' : undefined}
      value={texte}
      disabled={p.desactive}
      onChange={(e) => setTexte(e.target.value)}
      onBlur={valider}
      onKeyDown={(e) => e.key === 'Enter' && valider()}
    />
  );
}

export function BandeFormule({ vue, fixer }: { vue: VueSituations; fixer: (f: FormuleRevision | null) => void }) {
  const { t, i18n } = useTranslation();
  const confirmer = useConfirmation();
  const [erreur, setErreur] = useState<string | null>(null);
  const f = vue.formule;
  const desactive = vue.verrouillee || !vue.modifiable;
  const ecrire = (nouvelle: FormuleRevision | null) => {
    try {
      fixer(nouvelle);
      setErreur(null);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const base: FormuleRevision = f ?? { fixe: '', termes: [] };
  const ecrits = f
    ? [f.fixe || '?', ...f.termes.map((x) => ` + ${x.coefficient || '?'}·${x.code || '?'}/${x.code || '?'}₀`)].join('')
    : null;
  const erreurs = vue.verification?.erreurs ?? [];
  const supprimer = async () => {
    const ok = await confirmer({
      titre: t('situations.formule.supprimerTitre'),
      message: t('situations.formule.supprimerMessage'),
      confirmer: t('situations.formule.supprimer'),
      ton: 'danger',
    });
    if (ok) ecrire(null);
  };
  return (
    <details className="bande-formule" data-testid="bande-formule">
      <summary>
        <strong>{t('situations.formule.titre')}</strong>{' '}
        {ecrits ? (
          <span dir="ltr" className="formule-ecrite">
            P = P₀ × ({ecrits})
          </span>
        ) : (
          <span>{t('situations.formule.aucune')}</span>
        )}
        {f && erreurs.length > 0 && <span className="badge badge-alerte">{t('situations.formule.aCompleter')}</span>}
      </summary>
      <p className="aide">{t('situations.formule.aide')}</p>
      {vue.verrouillee && <p className="aide">{t('situations.verrouillee')}</p>}
      <label className="champ-fixe">
        {t('situations.formule.fixe')}
        <ChampTexte
          libelle={t('situations.formule.fixe')}
          ltr
          valeur={base.fixe}
          desactive={desactive}
          ecrire={(v) => ecrire({ ...base, fixe: v })}
        />
      </label>
      {base.termes.length > 0 && (
        <table className="table-termes">
          <thead>
            <tr>
              <th>{t('situations.formule.indice')}</th>
              <th>{t('situations.formule.coefficient')}</th>
              <th>{t('situations.formule.base')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {base.termes.map((terme, i) => {
              const changer = (champ: keyof typeof terme) => (v: string) =>
                ecrire({ ...base, termes: base.termes.map((x, j) => (j === i ? { ...x, [champ]: v } : x)) });
              return (
                <tr key={i}>
                  <td>
                    <ChampTexte
                      libelle={t('situations.formule.indice')}
                      ltr
                      valeur={terme.code}
                      desactive={desactive}
                      ecrire={changer('code')}
                    />
                  </td>
                  <td>
                    <ChampTexte
                      libelle={t('situations.formule.coefficient')}
                      ltr
                      valeur={terme.coefficient}
                      desactive={desactive}
                      ecrire={changer('coefficient')}
                    />
                  </td>
                  <td>
                    <ChampTexte
                      libelle={t('situations.formule.base')}
                      ltr
                      valeur={terme.base}
                      desactive={desactive}
                      ecrire={changer('base')}
                    />
                  </td>
                  <td>
                    <button
                      type="button"
                      disabled={desactive}
                      onClick={() => ecrire({ ...base, termes: base.termes.filter((_, j) => j !== i) })}
                    >
                      {t('situations.formule.retirer')}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <div className="boutons">
        <button
          type="button"
          disabled={desactive}
          onClick={() => ecrire({ ...base, termes: [...base.termes, { code: '', coefficient: '', base: '' }] })}
        >
          {t('situations.formule.ajouter')}
        </button>
        {f && (
          <button type="button" className="bouton-danger" disabled={desactive} onClick={() => void supprimer()}>
            {t('situations.formule.supprimer')}
          </button>
        )}
      </div>
      {f && (
        <p className="somme-formule" data-testid="somme-formule">
          {t('situations.formule.somme', {
            somme: vue.verification?.somme ? formaterDecimal(vue.verification.somme, i18n.language, 6) : '—',
          })}
          {erreurs.length > 0 && <span className="erreur"> {erreurs.map((c) => t(`situations.formule.erreurs.${c}`)).join(' · ')}</span>}
        </p>
      )}
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
    </details>
  );
}
