// The desktop host's command bridge, when the page runs inside it. Outside
// the host there is none and the page keeps no token.
export interface PontBureau {
  invoke(commande: string, args?: Record<string, string>): Promise<string | null>;
}

export function pontBureau(): PontBureau | null {
  const p = (globalThis as { ovreliaBureau?: PontBureau }).ovreliaBureau;
  return p && typeof p.invoke === 'function' ? p : null;
}
