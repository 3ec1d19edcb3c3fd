// The affaire page: its header, then the section's screen.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from '@tanstack/react-router';
import type { Affaire } from '../../engine/workspace';
import { useMagasin } from '../../engine/use-magasin';
import { memoriserSection, ouvrirOnglet } from '../app/onglets';
import type { SectionAffaire } from '../app/sections';
import { useApplication } from '../contexte';
import { nomPays } from '../lieux';
import { ecransDesSections } from './sectionsEcrans';
import { etatMagasin } from '../../engine/workspace';

export function PageAffaire({ affaireId, section }: { affaireId: string; section: SectionAffaire }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const affaire = useMagasin(espace, 'affaires', (e) => etatMagasin<{ affaires: Record<string, Affaire> }>(e, 'affaires').affaires[affaireId]);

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
        <span className={`badge statut-${affaire.statut}`}>{t(`affaires.statuts.${affaire.statut}`)}</span>
      </header>
      {Ecran ? (
        <Ecran affaireId={affaire.id} />
      ) : (
        <>
          <h2>{t(`affaire.sections.${section}.titre`)}</h2>
          <p className="non-disponible">{t('commun.nonDisponible')}</p>
        </>
      )}
    </section>
  );
}
