// The page an invitation link opens.
import { Link, useNavigate } from '@tanstack/react-router';
import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { codeErreur, type Role } from '../../synchro/compte';
import { useApplication, useCompte } from '../../cadre/contexte';
import { ErreurService } from '../../synchro/service';

interface Invitation {
  organisation: string;
  email: string;
  role: Role;
  etat: 'valide' | 'expiree' | 'acceptee';
  compteExistant: boolean;
}

export function PageInvitation({ jeton }: { jeton: string }) {
  const { t } = useTranslation();
  const { compte, service } = useApplication();
  const { moi } = useCompte();
  const naviguer = useNavigate();
  const [invitation, setInvitation] = useState<Invitation | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [nom, setNom] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [enCours, setEnCours] = useState(false);

  useEffect(() => {
    void compte.utilisateur();
    service
      .json<Invitation>('GET', `/invitations/${encodeURIComponent(jeton)}`)
      .then(setInvitation, (e) => setErreur(e instanceof ErreurService ? e.code : 'interne'));
  }, [compte, service, jeton]);

  const accepter = async (corps: { nom?: string; motDePasse?: string }) => {
    setEnCours(true);
    setErreur(null);
    try {
      await compte.accepterInvitation(jeton, corps);
      void naviguer({ to: '/affaires' });
    } catch (e) {
      setErreur(codeErreur(e));
    } finally {
      setEnCours(false);
    }
  };
  const creer = (e: FormEvent) => {
    e.preventDefault();
    void accepter({ nom: nom.trim(), motDePasse });
  };

  if (!invitation) {
    return (
      <div className="page-connexion">
        <div className="carte-connexion">
          <div className="logo">OVRELIA</div>
          {erreur ? (
            <p className="erreur">{t(`membres.erreurs.${erreur}`, { defaultValue: t('membres.erreurs.interne') })}</p>
          ) : (
            <p>{t('commun.chargement')}</p>
          )}
        </div>
      </div>
    );
  }
  const role = t(`compte.roles.${invitation.role}`);
  return (
    <div className="page-connexion">
      <div className="carte-connexion">
        <div className="logo">OVRELIA</div>
        <h1>{t('membres.invitation.rejoindre', { organisation: invitation.organisation })}</h1>
        <p>{t('membres.invitation.pour', { email: invitation.email, role })}</p>
        {invitation.etat === 'expiree' && <p className="erreur">{t('membres.invitation.expiree')}</p>}
        {invitation.etat === 'acceptee' && <p className="erreur">{t('membres.invitation.acceptee')}</p>}
        {invitation.etat === 'valide' &&
          (moi ? (
            moi.utilisateur.email === invitation.email ? (
              <button type="button" className="bouton-principal" disabled={enCours} onClick={() => void accepter({})}>
                {t('membres.invitation.rejoindre', { organisation: invitation.organisation })}
              </button>
            ) : (
              <p>{t('membres.invitation.autreAdresse', { email: moi.utilisateur.email })}</p>
            )
          ) : invitation.compteExistant ? (
            <Link to="/connexion" search={{ retour: `/invitation/${jeton}` }} className="bouton-principal">
              {t('membres.invitation.seConnecter')}
            </Link>
          ) : (
            <form onSubmit={creer}>
              <label>
                {t('compte.champs.nom')}
                <input value={nom} required onChange={(e) => setNom(e.target.value)} dir="auto" />
              </label>
              <label>
                {t('compte.champs.motDePasse')}
                <input
                  type="password"
                  value={motDePasse}
                  required
                  minLength={10}
                  onChange={(e) => setMotDePasse(e.target.value)}
                  dir="ltr"
                />
                <small>{t('compte.champs.minimum', { min: 10 })}</small>
              </label>
              <button type="submit" className="bouton-principal" disabled={enCours}>
                {t('membres.invitation.creerEtRejoindre')}
              </button>
            </form>
          ))}
        {erreur && <p className="erreur">{t(`membres.erreurs.${erreur}`, { defaultValue: t('membres.erreurs.interne') })}</p>}
      </div>
    </div>
  );
}
