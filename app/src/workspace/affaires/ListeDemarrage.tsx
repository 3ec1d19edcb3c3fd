// "Pour bien démarrer": the first steps of a new organisation, on the affaire list.
import { Link } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../../engine/use-magasin';
import { ecrirePreference, lirePreference } from '../../cadre/preferences';
import { useApplication, useCompte } from '../../cadre/contexte';
import { etatMagasin } from '../../engine/workspace';

interface Ressources {
  ressources: Record<string, unknown>;
  bibliotheques: Record<string, { prix?: Record<string, unknown> }>;
}

export function ListeDemarrage({ ouvrirCreation }: { ouvrirCreation: () => void }) {
  const { t } = useTranslation();
  const { espace, service } = useApplication();
  const { moi } = useCompte();
  const organisation = moi?.organisation.organisationId;
  const cle = `ovrelia.demarrage.masque.${organisation}`;
  const [masque, setMasque] = useState(() => lirePreference(cle) === '1');
  const [membres, setMembres] = useState<number | null>(null);
  const admin = moi?.organisation.role === 'admin';

  const parametres = useMagasin(espace, 'parametres', (e) =>
    etatMagasin<{ entreprise: { nom: string; adresse: string; identifiants: Record<string, string> } }>(e, 'parametres'),
  );
  const affaires = useMagasin(
    espace,
    'affaires',
    (e) => etatMagasin<{ affaires: Record<string, { statut: string }> }>(e, 'affaires').affaires,
  );
  const ressources = useMagasin(espace, 'ressources', (e) => etatMagasin<{ etat: Ressources }>(e, 'ressources').etat);

  useEffect(() => {
    if (!admin || masque) return;
    service.json<{ membres: unknown[] }>('GET', '/membres').then(
      (r) => setMembres(r.membres.length),
      () => setMembres(null),
    );
  }, [admin, masque, service]);

  if (!moi || masque) return null;
  const e = parametres.entreprise;
  const etapes = [
    {
      cle: 'entreprise',
      faite: !!e.nom && (!!e.adresse || Object.values(e.identifiants ?? {}).some(Boolean)),
      vers: '/parametres/entreprise',
    },
    { cle: 'affaire', faite: Object.keys(affaires).length > 0 },
    {
      cle: 'catalogue',
      faite:
        Object.keys(ressources.ressources ?? {}).length > 0 &&
        Object.values(ressources.bibliotheques ?? {}).some((b) => Object.keys(b.prix ?? {}).length > 0),
      vers: '/ressources/bibliotheques',
    },
    ...(admin ? [{ cle: 'equipe', faite: membres !== null && membres > 1, vers: '/parametres/equipe' }] : []),
    { cle: 'remise', faite: Object.values(affaires).some((a) => a.statut !== 'brouillon'), vers: '/affaires' },
  ];
  const faites = etapes.filter((s) => s.faite).length;
  if (faites === etapes.length) return null;

  return (
    <section className="bloc demarrage" aria-labelledby="demarrage-titre">
      <header>
        <h2 id="demarrage-titre">{t('demarrage.titre')}</h2>
        <span>{t('demarrage.avancement', { count: faites, total: etapes.length })}</span>
        <button
          type="button"
          className="bouton-lien"
          onClick={() => {
            ecrirePreference(cle, '1');
            setMasque(true);
          }}
        >
          {t('demarrage.masquer')}
        </button>
      </header>
      <ol>
        {etapes.map((s) => (
          <li key={s.cle} className={s.faite ? 'faite' : ''}>
            {s.vers ? (
              <Link to={s.vers}>{t(`demarrage.etapes.${s.cle}.titre`)}</Link>
            ) : (
              <button type="button" className="bouton-lien" onClick={ouvrirCreation}>
                {t(`demarrage.etapes.${s.cle}.titre`)}
              </button>
            )}
            <small>{t(`demarrage.etapes.${s.cle}.texte`)}</small>
          </li>
        ))}
      </ol>
    </section>
  );
}
