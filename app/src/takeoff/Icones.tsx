// Line icons of the toolbar, drawn here so they look the same on every system font.
import type { ReactNode } from 'react';
import type { Action } from './actions';

const TRACES: Partial<Record<Action, ReactNode>> = {
  dupliquer: (
    <>
      <rect x="8" y="8" width="12" height="12" rx="2" />
      <path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3" />
    </>
  ),
  supprimer: <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" />,
  monter: <path d="M12 19V5M6 11l6-6 6 6" />,
  descendre: <path d="M12 5v14M6 13l6 6 6-6" />,
  desindenter: <path d="M4 5v14M20 12H8M12 8l-4 4 4 4" />,
  indenter: <path d="M20 5v14M4 12h12M12 8l4 4-4 4" />,
  annuler: <path d="M9 14L4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3" />,
  retablir: <path d="M15 14l5-5-5-5M20 9H10a6 6 0 0 0 0 12h3" />,
};

export function Icone({ action }: { action: Action }) {
  return (
    <svg
      className="icone-action"
      viewBox="0 0 24 24"
      width="18"
      height="18"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      {TRACES[action]}
    </svg>
  );
}
