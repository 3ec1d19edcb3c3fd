// The affaire page: its header, then the section's screen.
import { Suspense, useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from '@tanstack/react-router';
import { etatMagasin, type Affaire } from '../../engine/workspace';
import { useMagasin } from '../../engine/use-magasin';
import { memoriserSection, ouvrirOnglet } from '../../cadre/onglets';
import type { SectionAffaire } from '../../cadre/sections';
import { useApplication } from '../../cadre/contexte';
import { nomPays } from '../lieux';
import { ecransDesSections } from '../../cadre/ecrans-sections';
import { BandeauStatut, ControleStatut, ProgressionEtude } from '../../documents/cycle';

export function PageAffaire({ affaireId, section }: { affaireId: string; section: SectionAffaire }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const affaire = useMagasin(
    espace,
    'affaires',
    (e) => etatMagasin<{ affaires: Record<string, Affaire> }>(e, 'affaires').affaires[affaireId],
  );

  useEffect(() => {
    if (!affaire) return;
    ouvrirOnglet(espace, { id: affaire.id, titre: affaire.nom });
    memoriserSection(espace, affaire.id, section);
  }, [espace, affaire, section]);

  const Ecran = ecransDesSections[section];
  if (!affaire) {
    return (
      <section className="page-vide">
        <p>{t('affaire.introuvable')}</p>
        <Link to="/affaires">{t('onglets.accueil')}</Link>
      </section>
    );
  }
  return (
    <section className="page-affaire">
      <header className="entete-affaire">
        <h1 dir="auto">{affaire.nom}</h1>
        <p>
          {affaire.client && (
            <>
              <span dir="auto">{affaire.client}</span> ·{' '}
            </>
          )}
          {nomPays(affaire.pays, i18n.language)} · {affaire.devise}
        </p>
        <ControleStatut affaireId={affaire.id} />
      </header>
      <ProgressionEtude affaireId={affaire.id} />
      <BandeauStatut affaireId={affaire.id} />
      {Ecran ? (
        <Suspense
          fallback={
            <p className="chargement-section" aria-busy="true">
              {t('commun.chargement')}
            </p>
          }
        >
          <Ecran affaireId={affaire.id} />
        </Suspense>
      ) : (
        <>
          <h2>{t(`affaire.sections.${section}.titre`)}</h2>
          <p className="non-disponible">{t('commun.nonDisponible')}</p>
        </>
      )}
    </section>
  );
}
