// The shared confirmation dialog: every destructive action asks through it.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

export interface DemandeConfirmation {
  titre: string;
  message: string;
  confirmer?: string;
  ton?: 'normal' | 'danger';
  note?: string;
  annulable?: boolean;
  /** Warnings under the message, one a line; they inform and block nothing. */
  details?: string[];
}

type Confirmer = (d: DemandeConfirmation) => Promise<boolean>;
const ContexteConfirmation = createContext<Confirmer>(() => Promise.resolve(false));

export function useConfirmation(): Confirmer {
  return useContext(ContexteConfirmation);
}

export function FournisseurConfirmation({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const [demande, setDemande] = useState<(DemandeConfirmation & { repondre: (r: boolean) => void }) | null>(null);
  const annulerRef = useRef<HTMLButtonElement>(null);
  const focusAvant = useRef<Element | null>(null);

  const confirmer = useCallback<Confirmer>(
    (d) =>
      new Promise<boolean>((resoudre) => {
        focusAvant.current = document.activeElement;
        setDemande({ ...d, repondre: resoudre });
      }),
    [],
  );

  const repondre = (r: boolean) => {
    demande?.repondre(r);
    setDemande(null);
    (focusAvant.current as HTMLElement | null)?.focus?.();
  };

  useEffect(() => {
    if (!demande) return;
    annulerRef.current?.focus();
    const clavier = (e: KeyboardEvent) => {
      if (e.key === 'Escape') repondre(false);
    };
    document.addEventListener('keydown', clavier);
    return () => document.removeEventListener('keydown', clavier);
  });

  const danger = demande?.ton !== 'normal';
  return (
    <ContexteConfirmation.Provider value={confirmer}>
      {children}
      {demande && (
        <div className="fond-modal" onClick={() => repondre(false)}>
          <div
            role="alertdialog"
            aria-modal="true"
            aria-labelledby="confirmation-titre"
            className={`dialogue ${danger ? 'danger' : ''}`}
            onClick={(e) => e.stopPropagation()}
          >
            <h2 id="confirmation-titre">{demande.titre}</h2>
            <p>{demande.message}</p>
            {demande.details && demande.details.length > 0 && (
              <ul className="details-confirmation" data-testid="confirmation-details">
                {demande.details.map((d, i) => (
                  <li key={i}>{d}</li>
                ))}
              </ul>
            )}
            {demande.note ? (
              <p className="note">{demande.note}</p>
            ) : demande.annulable === false ? (
              <p className="note danger">{t('confirmation.definitive')}</p>
            ) : (
              <p className="note">{t('confirmation.annulable')}</p>
            )}
            <div className="boutons">
              <button ref={annulerRef} type="button" onClick={() => repondre(false)}>
                {t('commun.annuler')}
              </button>
              <button type="button" className={danger ? 'bouton-danger' : 'bouton-principal'} onClick={() => repondre(true)}>
                {demande.confirmer ?? t('confirmation.supprimer')}
              </button>
            </div>
          </div>
        </div>
      )}
    </ContexteConfirmation.Provider>
  );
}
