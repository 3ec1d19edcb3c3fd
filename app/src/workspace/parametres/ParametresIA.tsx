// The AI rubrique: whether the service offers AI analysis, and the user's own
// provider settings (kept in the system keyring by the desktop host; the key
// is shown masked and never written to local storage).
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { iaDisponible } from '../../imports/ia/service-import';
import { FOURNISSEURS, magasinReglagesIA, type Fournisseur, type ReglagesIA } from '../../imports/ia/reglages-ia';

export function ParametresIA() {
  const { t } = useTranslation();
  const { service } = useApplication();
  const m = useMemo(() => magasinReglagesIA(), []);
  const [disponible, setDisponible] = useState<boolean | null>(null);
  const [reglages, setReglages] = useState<ReglagesIA>(m.actuels);
  const [cle, setCle] = useState('');
  const [enregistre, setEnregistre] = useState(false);

  useEffect(() => {
    let actif = true;
    void iaDisponible(service).then((d) => actif && setDisponible(d));
    void m.charger().then((r) => actif && setReglages(r));
    return () => {
      actif = false;
    };
  }, [service, m]);

  const enregistrer = async () => {
    setReglages(await m.modifier({ ...reglages, ...(cle ? { cle } : {}) }));
    setCle('');
    setEnregistre(true);
  };

  return (
    <div className="parametres-ia">
      <p role="status" className={disponible ? 'ia-disponible' : 'ia-indisponible'}>
        {disponible === null
          ? t('parametres.ia.verification')
          : disponible
            ? t('parametres.ia.disponible')
            : t('parametres.ia.indisponible')}
      </p>
      <p className="indice">{t('parametres.ia.explication')}</p>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void enregistrer();
        }}
      >
        <label>
          <span>{t('parametres.ia.fournisseur')}</span>
          <select value={reglages.fournisseur} onChange={(e) => setReglages({ ...reglages, fournisseur: e.target.value as Fournisseur })}>
            {FOURNISSEURS.map((f) => (
              <option key={f} value={f}>
                {t(`parametres.ia.fournisseurs.${f}`)}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>{t('parametres.ia.modele')}</span>
          <input value={reglages.modele} onChange={(e) => setReglages({ ...reglages, modele: e.target.value })} />
        </label>
        {reglages.fournisseur === 'openai' && (
          <label>
            <span>{t('parametres.ia.baseUrl')}</span>
            <input value={reglages.baseUrl} onChange={(e) => setReglages({ ...reglages, baseUrl: e.target.value })} dir="ltr" />
          </label>
        )}
        <label>
          <span>{t('parametres.ia.cle')}</span>
          <input
            type="password"
            autoComplete="off"
            value={cle}
            placeholder={reglages.cle ? '•'.repeat(12) + reglages.cle.slice(-4) : t('parametres.ia.aucuneCle')}
            onChange={(e) => setCle(e.target.value)}
            dir="ltr"
          />
        </label>
        <p className="indice">{m.dansLeBureau ? t('parametres.ia.trousseau') : t('parametres.ia.memoire')}</p>
        <div className="boutons">
          <button type="submit">{t('parametres.ia.enregistrer')}</button>
          <button
            type="button"
            disabled={!reglages.cle}
            onClick={() => {
              void m.effacerCle().then((r) => {
                setReglages(r);
                setEnregistre(true);
              });
            }}
          >
            {t('parametres.ia.effacerCle')}
          </button>
        </div>
        {enregistre && <p role="status">{t('parametres.ia.enregistre')}</p>}
      </form>
    </div>
  );
}
