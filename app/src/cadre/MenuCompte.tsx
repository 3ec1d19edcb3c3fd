// The account menu: who is signed in, the sync state, organisations, language, sign-out.
import { aideEtatSynchro, texteEtatSynchro } from './etat-synchro';
import { useNavigate } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { changerLangue, langues, type Langue } from '../i18n';
import { useApplication, useCompte, useSynchro } from './contexte';

function initiales(nom: string): string {
  return nom
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((m) => m[0]!.toUpperCase())
    .join('');
}

export function MenuCompte({ replie }: { replie: boolean }) {
  const { t, i18n } = useTranslation();
  const { compte } = useApplication();
  const { moi } = useCompte();
  const synchro = useSynchro();
  const naviguer = useNavigate();
  const [ouvert, setOuvert] = useState(false);
  const boite = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!ouvert) return;
    const clic = (e: PointerEvent) => {
      if (!boite.current?.contains(e.target as Node)) setOuvert(false);
    };
    const clavier = (e: KeyboardEvent) => e.key === 'Escape' && setOuvert(false);
    document.addEventListener('pointerdown', clic);
    document.addEventListener('keydown', clavier);
    return () => {
      document.removeEventListener('pointerdown', clic);
      document.removeEventListener('keydown', clavier);
    };
  }, [ouvert]);

  if (!moi) return null;
  const etatTexte = texteEtatSynchro(t, synchro);
  const point = ['hors_ligne', 'erreur', 'lecture_seule', 'refuse'].includes(synchro.etat)
    ? 'ambre'
    : synchro.etat === 'enregistrement'
      ? 'bleu'
      : 'vert';
  const role = t(`compte.roles.${moi.organisation.role}`);
  // The tooltip tells where the data are now: online only once the service has them.
  const aide = aideEtatSynchro(t, synchro);

  return (
    <div className="menu-compte" ref={boite}>
      {ouvert && (
        <div className="menu-compte-liste" role="menu">
          <div className="email" dir="ltr">
            {moi.utilisateur.email}
          </div>
          {moi.organisations.length > 1 && (
            <div role="group" aria-label={t('compte.menu.changerEntreprise')}>
              <div className="titre-groupe">{t('compte.menu.changerEntreprise')}</div>
              {moi.organisations.map((o) => (
                <button
                  key={o.organisationId}
                  role="menuitemradio"
                  aria-checked={o.organisationId === moi.organisation.organisationId}
                  type="button"
                  onClick={async () => {
                    setOuvert(false);
                    await compte.changerOrganisation(o.organisationId);
                    void naviguer({ to: '/affaires' });
                  }}
                >
                  <span dir="auto">{o.nom}</span> · {t(`compte.roles.${o.role}`)}
                </button>
              ))}
            </div>
          )}
          <div role="group" aria-label={t('langue.titre')}>
            <div className="titre-groupe">{t('langue.titre')}</div>
            {langues.map((l: Langue) => (
              <button key={l} role="menuitemradio" aria-checked={i18n.language === l} type="button" onClick={() => void changerLangue(l)}>
                {t(`langue.${l}`)}
              </button>
            ))}
          </div>
          <button
            role="menuitem"
            type="button"
            onClick={async () => {
              setOuvert(false);
              await compte.deconnecter();
              void naviguer({ to: '/connexion' });
            }}
          >
            {t('compte.menu.deconnexion')}
          </button>
        </div>
      )}
      <button
        type="button"
        className="bouton-compte"
        aria-haspopup="menu"
        aria-expanded={ouvert}
        onClick={() => setOuvert((o) => !o)}
        data-infobulle={replie ? `${moi.utilisateur.nom} · ${moi.organisation.nom} · ${etatTexte}` : aide}
      >
        <span className="pastille">
          {initiales(moi.utilisateur.nom)}
          <span className={`point ${point}`} />
        </span>
        {!replie && (
          <span className="identite">
            <span className="nom" dir="auto">
              {moi.utilisateur.nom}
            </span>
            <span className="organisation">
              <span dir="auto">{moi.organisation.nom}</span> · {role}
            </span>
            {synchro.etat !== 'inactif' && (
              <span className="etat-synchro" data-testid="etat-synchro">
                {(synchro.etat === 'enregistrement' || synchro.etat === 'chargement') && (
                  <span className="rotation" aria-hidden>
                    ⟳
                  </span>
                )}
                {etatTexte}
              </span>
            )}
          </span>
        )}
      </button>
    </div>
  );
}
