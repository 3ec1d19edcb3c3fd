// The settings frame: the rubriques menu and the chosen page, with the role rules.
import { Link } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { rubriquesParametres, type RubriqueParametres } from '../app/sections';
import { useCompte } from '../contexte';
import { Chiffrage } from './Chiffrage';
import { Donnees } from './Donnees';
import { peutModifier } from './droits';
import { Entreprise } from './Entreprise';
import { Equipe } from './Equipe';
import { Modeles } from './Modeles';

export function CadreParametres({ rubrique }: { rubrique: RubriqueParametres }) {
  const { t } = useTranslation();
  const { moi } = useCompte();
  const role = moi?.organisation.role;
  const desactive = !peutModifier(rubrique, role);
  return (
    <div className="cadre-parametres">
      <nav aria-label={t('parametres.titre')}>
        <h2>{t('parametres.titre')}</h2>
        {rubriquesParametres.map((r) => (
          <Link key={r} to="/parametres/$rubrique" params={{ rubrique: r }} activeProps={{ className: 'actif' }}>
            {t(`parametres.rubriques.${r}.titre`)}
          </Link>
        ))}
      </nav>
      <section className="page-parametres">
        <h1>{t(`parametres.rubriques.${rubrique}.titre`)}</h1>
        {desactive && (
          <p className="bandeau-lecture" role="status">
            {rubrique === 'entreprise' ? t('parametres.reserveAdmin') : t('parametres.lectureSeule')}
          </p>
        )}
        {rubrique === 'entreprise' && <Entreprise desactive={desactive} />}
        {rubrique === 'chiffrage' && <Chiffrage desactive={desactive} />}
        {rubrique === 'equipe' && <Equipe />}
        {rubrique === 'modeles' && <Modeles desactive={desactive} />}
        {rubrique === 'donnees' && <Donnees />}
      </section>
    </div>
  );
}
