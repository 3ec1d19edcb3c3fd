import type { IfcAPI } from 'web-ifc';

export type QuantitesMaillage = Partial<Record<'volume' | 'surfaceDessus' | 'surfaceDessous' | 'surfaceLaterale' | 'longueur', string>>;
export function demarrerWebIfc(localiser?: (chemin: string, prefixe: string) => string): Promise<IfcAPI>;
export function mesurerMaillages(api: IfcAPI, octets: Uint8Array): Record<string, QuantitesMaillage>;
export interface MaillagePlace {
  globalId: string;
  positions: Float32Array;
  indices: Uint32Array;
}
export function maillagesPlaces(api: IfcAPI, octets: Uint8Array, trianglesMax: number): MaillagePlace[] | null;
