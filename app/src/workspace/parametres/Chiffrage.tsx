// Pricing defaults: the components of K, cost additions, day length, rounding, checks.
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../../engine/use-magasin';
import { useApplication } from '../../cadre/contexte';
import { ChampPourcentage } from './ChampPourcentage';
import { etatMagasin, modifierParametres } from '../../engine/workspace';

interface Parametres {
  k: Record<string, string>;
  majorationMateriaux: string;
  chargesSociales: string;
  heuresParJour: string;
  arrondi: { pas: string; sens: string };
  diagnostics: { margeMin: string; partMainOeuvreMax: string };
}

const DEFAUTS_K: Record<string, string> = {
  fraisChantier: '10',
  fraisGeneraux: '12',
  fraisAdministratifs: '0',
  aleas: '3',
  benefice: '10',
};

export function Chiffrage({ desactive }: { desactive: boolean }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const p = useMagasin(espace, 'parametres', (e) => etatMagasin<Parametres>(e, 'parametres'));
  const modifier = (champs: object) => modifierParametres(espace, champs);

  return (
    <>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.kTitre')}</h2>
        <p>{t('parametres.chiffrage.kTexte')}</p>
        <div className="grille-champs">
          {Object.keys(DEFAUTS_K).map((champ) => (
            <ChampPourcentage
              key={champ}
              libelle={t(`parametres.k.champs.${champ}`)}
              valeur={p.k[champ] ?? ''}
              defaut={DEFAUTS_K[champ]}
              negatifPermis={champ === 'benefice'}
              desactive={desactive}
              enregistrer={(v) => modifier({ k: { ...p.k, [champ]: v } })}
            />
          ))}
        </div>
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.materiauxTitre')}</h2>
        <p>{t('parametres.chiffrage.materiauxTexte')}</p>
        <div className="grille-champs">
          <ChampPourcentage
            libelle={t('parametres.chiffrage.majoration')}
            valeur={p.majorationMateriaux}
            defaut="0"
            desactive={desactive}
            enregistrer={(v) => modifier({ majorationMateriaux: v })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.charges')}
            valeur={p.chargesSociales}
            defaut="0"
            desactive={desactive}
            enregistrer={(v) => modifier({ chargesSociales: v })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.heures')}
            suffixe="h"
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
              {t(`parametres.chiffrage.sens_${sens}`)}
            </label>
          ))}
        </div>
      </section>
      <section className="bloc">
        <h2>{t('parametres.chiffrage.controlesTitre')}</h2>
        <p>{t('parametres.chiffrage.controlesTexte')}</p>
        <div className="grille-champs">
          <ChampPourcentage
            libelle={t('parametres.chiffrage.margeMin')}
            valeur={p.diagnostics.margeMin}
            defaut="5"
            desactive={desactive}
            enregistrer={(v) => modifier({ diagnostics: { ...p.diagnostics, margeMin: v } })}
          />
          <ChampPourcentage
            libelle={t('parametres.chiffrage.partMainOeuvreMax')}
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
