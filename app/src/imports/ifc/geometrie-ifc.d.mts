import type { IfcAPI } from 'web-ifc';

export type QuantitesMaillage = Partial<Record<'volume' | 'surfaceDessus' | 'surfaceDessous' | 'surfaceLaterale' | 'longueur', string>>;
export function demarrerWebIfc(localiser?: (chemin: string, prefixe: string) => string): Promise<IfcAPI>;
export function mesurerMaillages(api: IfcAPI, octets: Uint8Array): Record<string, QuantitesMaillage>;
