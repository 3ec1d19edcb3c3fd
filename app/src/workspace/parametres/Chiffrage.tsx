// Pricing defaults: the preview of a dry cost through them, the components
// of K with the target-K tool and the accounting-based overhead rate, cost
// additions, day length, rounding with its example, checks. Every figure
// shown is the engine's.
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../../engine/use-magasin';
import { useApplication } from '../../cadre/contexte';
import { ChampPourcentage } from './ChampPourcentage';
import { etatMagasin, modifierParametres } from '../../engine/workspace';
import { apercuChiffrage, type PourcentsK } from '../../engine/pricing';
import { KCible } from '../../pricing/KCible';
import { formaterArgent, formaterDecimal } from '../../format';
import { AffichageK } from '../../pricing/AffichageK';

interface Parametres {
  k: Record<string, string>;
  majorationMateriaux: string;
  chargesSociales: string;
  heuresParJour: string;
  arrondi: { pas: string; sens: string };
  diagnostics: { margeMin: string; partMainOeuvreMax: string };
  comptabilite: { fraisGenerauxAnnuels: string; caPrevu: string };
  devise: string;
}

const DEFAUTS_K: Record<string, string> = {
  fraisChantier: '10',
  fraisGeneraux: '12',
  fraisAdministratifs: '0',
  aleas: '3',
  benefice: '10',
};

export function Chiffrage({ desactive }: { desactive: boolean }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const p = useMagasin(espace, 'parametres', (e) => etatMagasin<Parametres>(e, 'parametres'));
  const modifier = (champs: object) => modifierParametres(espace, champs);
  const apercu = useMagasin(espace, 'parametres', (e) => apercuChiffrage(e));
  const langue = i18n.language;
  const compta = p.comptabilite ?? { fraisGenerauxAnnuels: '', caPrevu: '' };
  const taux = apercu.tauxFraisGeneraux;

  return (
    <>
      <section className="bloc apercu-chiffrage">
        <h2>{t('parametres.chiffrage.apercuTitre')}</h2>
        <p>{t('parametres.chiffrage.apercuTexte')}</p>
        {apercu.apercu && (
          <p className="exemple-apercu" dir="ltr" data-testid="apercu-chiffrage">
            {formaterArgent(apercu.apercu.debourse, p.devise, langue)} →{' '}
            <strong>{formaterArgent(apercu.apercu.pu, p.devise, langue)}</strong>
          </p>
        )}
        <AffichageK calcul={apercu.calcul} impossible={t('parametres.chiffrage.impossible')} />
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.kTitre')}</h2>
        <p>{t('parametres.chiffrage.kTexte')}</p>
        <div className="grille-champs">
          {Object.keys(DEFAUTS_K).map((champ) => (
            <ChampPourcentage
              key={champ}
              libelle={t(`parametres.k.champs.${champ}`)}
              base={t(champ === 'fraisChantier' ? 'parametres.k.bases.debourse' : 'parametres.k.bases.vente')}
              aide={t(`parametres.k.aides.${champ}`)}
              valeur={p.k[champ] ?? ''}
              defaut={DEFAUTS_K[champ]}
              negatifPermis={champ === 'benefice'}
              desactive={desactive}
              enregistrer={(v) => modifier({ k: { ...p.k, [champ]: v } })}
            />
          ))}
        </div>
        <KCible k={p.k as PourcentsK} desactive={desactive} ajuster={(benefice) => modifier({ k: { ...p.k, benefice } })} />
        <h3>{t('parametres.chiffrage.comptaTitre')}</h3>
        <div className="grille-champs">
          <ChampPourcentage
            libelle={t('parametres.chiffrage.fraisGenerauxAnnuels')}
            suffixe={p.devise}
            valeur={compta.fraisGenerauxAnnuels}
            desactive={desactive}
            enregistrer={(v) => modifier({ comptabilite: { ...compta, fraisGenerauxAnnuels: v } })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.caPrevu')}
            suffixe={p.devise}
            valeur={compta.caPrevu}
            desactive={desactive}
            enregistrer={(v) => modifier({ comptabilite: { ...compta, caPrevu: v } })}
          />
        </div>
        <p data-testid="taux-compta">
          {taux === null
            ? t('parametres.chiffrage.renseigner')
            : t('parametres.chiffrage.tauxCompta', { fg: formaterDecimal(taux, langue, 2) })}{' '}
          <button
            type="button"
            disabled={desactive || taux === null || taux === p.k.fraisGeneraux}
            onClick={() => taux !== null && modifier({ k: { ...p.k, fraisGeneraux: taux } })}
          >
            {t('parametres.chiffrage.utiliserTaux')}
          </button>
        </p>
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.materiauxTitre')}</h2>
        <p>{t('parametres.chiffrage.materiauxTexte')}</p>
        <div className="grille-champs">
          <ChampPourcentage
            libelle={t('parametres.chiffrage.majoration')}
            base={t('parametres.chiffrage.majorationBase')}
            valeur={p.majorationMateriaux}
            defaut="0"
            desactive={desactive}
            enregistrer={(v) => modifier({ majorationMateriaux: v })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.charges')}
            base={t('parametres.chiffrage.chargesBase')}
            valeur={p.chargesSociales}
            defaut="0"
            desactive={desactive}
            enregistrer={(v) => modifier({ chargesSociales: v })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.heures')}
            aide={t('parametres.chiffrage.heuresAide')}
            suffixe={t('parametres.chiffrage.heuresUnite')}
            valeur={p.heuresParJour}
            desactive={desactive}
            enregistrer={(v) => {
              // An empty or zero day length is ignored.
              if (v !== '' && v !== '0') modifier({ heuresParJour: v });
            }}
          />
        </div>
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.arrondiTitre')}</h2>
        <p>{t('parametres.chiffrage.arrondiTexte')}</p>
        <div role="group" aria-label={t('parametres.chiffrage.pas')} className="groupes">
          {['1', '5', '10', '100'].map((pas) => (
            <button
              key={pas}
              type="button"
              disabled={desactive}
              aria-pressed={p.arrondi.pas === pas}
              onClick={() => modifier({ arrondi: { ...p.arrondi, pas } })}
            >
              {pas}
            </button>
          ))}
        </div>
        <div role="radiogroup" aria-label={t('parametres.chiffrage.sens')}>
          {(['proche', 'superieur'] as const).map((sens) => (
            <label key={sens} className="choix">
              <input
                type="radio"
                disabled={desactive}
                checked={p.arrondi.sens === sens}
                onChange={() => modifier({ arrondi: { ...p.arrondi, sens } })}
              />
              {t(`parametres.chiffrage.sens_${sens}`)} <small className="aide">{t(`parametres.chiffrage.sensAide_${sens}`)}</small>
            </label>
          ))}
        </div>
        {apercu.exemple && (
          <p data-testid="exemple-arrondi">
            {t('parametres.chiffrage.exemple')} :{' '}
            <span dir="ltr">
              {formaterDecimal(apercu.exemple.valeur, langue, 2)} → {formaterDecimal(apercu.exemple.arrondi, langue, 2)} {p.devise}
            </span>
          </p>
        )}
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.controlesTitre')}</h2>
        <p>{t('parametres.chiffrage.controlesTexte')}</p>
        <div className="grille-champs">
          <ChampPourcentage
            libelle={t('parametres.chiffrage.margeMin')}
            base={t('parametres.chiffrage.margeMinBase')}
            valeur={p.diagnostics.margeMin}
            defaut="5"
            desactive={desactive}
            enregistrer={(v) => modifier({ diagnostics: { ...p.diagnostics, margeMin: v } })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.partMainOeuvreMax')}
            base={t('parametres.chiffrage.partMainOeuvreBase')}
            valeur={p.diagnostics.partMainOeuvreMax}
            defaut="80"
            desactive={desactive}
            enregistrer={(v) => modifier({ diagnostics: { ...p.diagnostics, partMainOeuvreMax: v } })}
          />
        </div>
      </section>
    </>
  );
}
