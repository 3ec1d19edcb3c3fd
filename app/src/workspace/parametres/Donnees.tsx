// The organisation's price-sharing consent.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { BoutonDemonstration } from '../affaires/BoutonDemonstration';
import { useApplication, useCompte } from '../../cadre/contexte';
import { dateMoyenne } from '../../format';

export function Donnees() {
  const { t, i18n } = useTranslation();
  const { service } = useApplication();
  const { moi } = useCompte();
  const admin = moi?.organisation.role === 'admin';
  const [partage, setPartage] = useState<{ partageDonnees: boolean; partageAccordeLe?: string } | null>(null);
  const [echec, setEchec] = useState(false);

  const lire = useCallback(async () => {
    try {
      setPartage(await service.json('GET', '/organisation'));
    } catch {
      setEchec(true);
    }
  }, [service]);
  useEffect(() => void lire(), [lire]);

  const changer = async (valeur: boolean) => {
    setEchec(false);
    try {
      await service.json('PUT', '/organisation/partage', { partage: valeur });
    } catch {
      setEchec(true);
    }
    await lire();
  };

  return (
    <>
      <section className="bloc">
        <h2>{t('parametres.donnees.partageTitre')}</h2>
        <p>{t('parametres.donnees.partageTexte')}</p>
        <label className="choix">
          <input
            type="checkbox"
            checked={!!partage?.partageDonnees}
            disabled={!admin || !partage}
            onChange={(e) => void changer(e.target.checked)}
          />
          {t('parametres.donnees.partageCase')}
        </label>
        <p className="note">{t('parametres.donnees.partageNote')}</p>
        {partage?.partageDonnees && partage.partageAccordeLe && (
          <p>{t('parametres.donnees.accordeLe', { date: dateMoyenne(partage.partageAccordeLe.slice(0, 10), i18n.language) })}</p>
        )}
        {!admin && <p className="note">{t('parametres.donnees.reserveAdmin')}</p>}
        {echec && (
          <p className="erreur" role="alert">
            {t('parametres.donnees.echec')}
          </p>
        )}
      </section>
      <section className="bloc">
        <h2>{t('demo.carteTitre')}</h2>
        <p>{t('demo.carteTexte')}</p>
        <BoutonDemonstration />
      </section>
    </>
  );
}
