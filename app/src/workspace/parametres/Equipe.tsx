// Members of the organisation and pending invitations.
import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Role } from '../../synchro/compte';
import { useApplication, useCompte } from '../../cadre/contexte';
import { dateMoyenne } from '../../format';
import { ErreurService } from '../../synchro/service';

interface Membres {
  membres: { utilisateurId: string; nom: string; email: string; role: Role }[];
  invitations: { id: string; email: string; role: Role; expireLe: string }[];
}
const ROLES: Role[] = ['admin', 'chiffreur', 'lecteur'];

export function Equipe() {
  const { t, i18n } = useTranslation();
  const { service } = useApplication();
  const { moi } = useCompte();
  const [liste, setListe] = useState<Membres | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<Role>('chiffreur');
  const [lien, setLien] = useState<string | null>(null);
  const [copie, setCopie] = useState(false);
  const admin = moi?.organisation.role === 'admin';

  const charger = useCallback(async () => {
    try {
      setListe(await service.json<Membres>('GET', '/membres'));
    } catch (e) {
      setErreur(e instanceof ErreurService ? e.code : 'interne');
    }
  }, [service]);
  useEffect(() => void charger(), [charger]);

  const agir = async (action: () => Promise<unknown>) => {
    setErreur(null);
    try {
      await action();
    } catch (e) {
      setErreur(e instanceof ErreurService ? e.code : 'interne');
    }
    await charger();
  };
  const inviter = (e: FormEvent) => {
    e.preventDefault();
    void agir(async () => {
      const r = await service.json<{ jeton: string }>('POST', '/invitations', { email: email.trim(), role });
      setEmail('');
      setLien(`${location.origin}/invitation/${r.jeton}`);
    });
  };

  return (
    <section className="bloc">
      <h2>{t('membres.titre')}</h2>
      <p>{t('membres.texte')}</p>
      {erreur && (
        <p className="erreur" role="alert">
          {t(`membres.erreurs.${erreur}`, { defaultValue: t('membres.erreurs.interne') })}
        </p>
      )}
      {!liste ? (
        <p>{t('commun.chargement')}</p>
      ) : (
        <>
          <ul className="liste-membres">
            {liste.membres.map((m) => {
              const soi = m.utilisateurId === moi?.utilisateur.id;
              return (
                <li key={m.utilisateurId} data-testid="membre">
                  <span dir="auto">{m.nom}</span>
                  {soi && <> ({t('membres.vous')})</>} · <span dir="ltr">{m.email}</span>
                  {admin ? (
                    <select
                      aria-label={t('membres.role')}
                      value={m.role}
                      onChange={(e) => void agir(() => service.json('PUT', `/membres/${m.utilisateurId}`, { role: e.target.value }))}
                    >
                      {ROLES.map((r) => (
                        <option key={r} value={r}>
                          {t(`compte.roles.${r}`)}
                        </option>
                      ))}
                    </select>
                  ) : (
                    <> · {t(`compte.roles.${m.role}`)}</>
                  )}
                  {(admin || soi) && (
                    <button type="button" onClick={() => void agir(() => service.json('DELETE', `/membres/${m.utilisateurId}`))}>
                      {soi ? t('membres.quitter') : t('membres.retirer')}
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
          {admin && liste.invitations.length > 0 && (
            <>
              <h3>{t('membres.invitationsEnAttente')}</h3>
              <ul>
                {liste.invitations.map((i) => (
                  <li key={i.id}>
                    <span dir="ltr">{i.email}</span> · {t(`compte.roles.${i.role}`)} ·{' '}
                    {t('membres.expire', { date: dateMoyenne(i.expireLe.slice(0, 10), i18n.language) })}
                    <button type="button" onClick={() => void agir(() => service.json('DELETE', `/invitations/${i.id}`))}>
                      {t('commun.annuler')}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          )}
        </>
      )}
      {admin && (
        <form onSubmit={inviter} className="formulaire-invitation">
          <h3>{t('membres.inviter')}</h3>
          <input
            type="email"
            required
            placeholder={t('membres.emailIndication')}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
            dir="ltr"
            aria-label={t('compte.champs.email')}
          />
          <select value={role} onChange={(e) => setRole(e.target.value as Role)} aria-label={t('membres.role')}>
            {ROLES.map((r) => (
              <option key={r} value={r}>
                {t(`compte.roles.${r}`)}
              </option>
            ))}
          </select>
          <button type="submit" className="bouton-principal">
            {t('membres.creerLien')}
          </button>
        </form>
      )}
      {lien && (
        <div className="boite-lien">
          <p>{t('membres.lienCree')}</p>
          <code dir="ltr">{lien}</code>
          <button
            type="button"
            onClick={async () => {
              await navigator.clipboard.writeText(lien).then(
                () => setCopie(true),
                () => undefined,
              );
            }}
          >
            {copie ? t('commun.copie') : t('commun.copier')}
          </button>
        </div>
      )}
    </section>
  );
}
