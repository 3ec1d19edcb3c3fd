// The ouvrages tab: the searchable list with each dry cost at the active
// library's prices, "Nouvel ouvrage", and the ouvrage editor on the chosen one.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { appliquerRessources, listeOuvrages, ouvrageEvalue, vueCatalogue } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { formaterArgent } from '../../format';
import { sansAccentsMinuscules } from '../../grille/recherche';
import { EditeurOuvrage } from '../EditeurOuvrage';

export function OngletOuvrages() {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const ouvrages = useMagasin(espace, 'ressources', listeOuvrages);
  const devise = useMagasin(espace, 'ressources', (e) => vueCatalogue(e).bibliotheque?.devise ?? 'XOF');
  const [recherche, setRecherche] = useState('');
  const [ouvert, setOuvert] = useState<string | null>(null);
  const affiches = useMemo(() => {
    const cle = sansAccentsMinuscules(recherche.trim());
    return ouvrages.filter((o) => cle === '' || sansAccentsMinuscules(`${o.code} ${o.designation}`).includes(cle));
  }, [ouvrages, recherche]);

  const nouvel = () => {
    const r = appliquerRessources(espace, { operation: 'creerOuvrage', arguments: {} });
    setRecherche('');
    if (r.id) setOuvert(r.id);
  };

  if (ouvrages.length === 0) {
    return (
      <div className="etat-vide">
        <h2>{t('ressources.ouvragesOnglet.aucun')}</h2>
        <p>{t('ressources.ouvragesOnglet.aucunAide')}</p>
        <button type="button" className="bouton-principal" onClick={nouvel}>
          {t('ressources.ouvragesOnglet.nouvel')}
        </button>
        {ouvert && <EditeurOuvrage ouvrageId={ouvert} devise={devise} fermer={() => setOuvert(null)} />}
      </div>
    );
  }
  return (
    <div className="onglet-ouvrages">
      <div className="barre-catalogue" role="toolbar">
        <input
          type="search"
          placeholder={t('ressources.ouvragesOnglet.recherche')}
          aria-label={t('ressources.ouvragesOnglet.recherche')}
          value={recherche}
          onChange={(e) => setRecherche(e.target.value)}
        />
        <button type="button" onClick={nouvel}>
          {t('ressources.ouvragesOnglet.nouvel')}
        </button>
      </div>
      {affiches.length === 0 ? (
        <p className="indication">{t('ressources.ouvragesOnglet.aucunCorrespond')}</p>
      ) : (
        <ul className="liste-ouvrages">
          {affiches.map((o) => {
            const evalue = ouvrageEvalue(espace, o.id);
            return (
              <li key={o.id}>
                <button type="button" onClick={() => setOuvert(o.id)}>
                  <span className="code-poste" dir="ltr">
                    {o.code}
                  </span>
                  <span dir="ltr">{o.unite}</span>
                  <span dir="auto" className="designation-ouvrage">
                    {o.designation || t('ressources.ouvragesOnglet.sansNom')}
                  </span>
                  <span className="numerique">
                    {evalue && evalue.lignesEnErreur > 0 && (
                      <span className="icone-alerte" aria-hidden="true">
                        ⚠{' '}
                      </span>
                    )}
                    {evalue &&
                      t('ressources.ouvragesOnglet.parUnite', {
                        montant: formaterArgent(evalue.total, devise, i18n.language),
                        unite: o.unite,
                      })}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {ouvert && <EditeurOuvrage ouvrageId={ouvert} devise={devise} fermer={() => setOuvert(null)} />}
    </div>
  );
}
