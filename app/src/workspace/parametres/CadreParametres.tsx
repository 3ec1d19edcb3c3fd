// The settings frame: the rubriques menu and the chosen page, with the role rules.
import { texteEtatSynchro } from '../../cadre/etat-synchro';
import { Link } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { rubriquesParametres, type RubriqueParametres } from '../../cadre/sections';
import { useApplication, useCompte, useSynchro } from '../../cadre/contexte';
import { Chiffrage } from './Chiffrage';
import { Donnees } from './Donnees';
import { peutModifier } from './droits';
import { Entreprise } from './Entreprise';
import { Equipe } from './Equipe';
import { Modeles } from './Modeles';
import { ParametresIA } from './ParametresIA';

export function CadreParametres({ rubrique }: { rubrique: RubriqueParametres }) {
  const { t } = useTranslation();
  const { moi } = useCompte();
  const role = moi?.organisation.role;
  const desactive = !peutModifier(rubrique, role);
  const badge = useBadgeSynchro();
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
        <h1>
          {t(`parametres.rubriques.${rubrique}.titre`)}
          {badge && <span className="badge badge-synchro">{badge}</span>}
        </h1>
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
        {rubrique === 'ia' && <ParametresIA />}
      </section>
    </div>
  );
}

// For 3 seconds after a change of the settings or the templates, the sync state.
function useBadgeSynchro(): string | null {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const synchro = useSynchro();
  const [jusqua, setJusqua] = useState(0);
  const [, rafraichir] = useState(0);
  useEffect(() => {
    const marquer = () => setJusqua(Date.now() + 3000);
    const fins = [espace.abonner('parametres', marquer), espace.abonner('modeles', marquer)];
    return () => fins.forEach((f) => f());
  }, [espace]);
  useEffect(() => {
    if (jusqua <= Date.now()) return;
    const minuterie = setTimeout(() => rafraichir((n) => n + 1), jusqua - Date.now());
    return () => clearTimeout(minuterie);
  }, [jusqua]);
  if (jusqua <= Date.now() || synchro.etat === 'inactif') return null;
  return texteEtatSynchro(t, synchro);
}
