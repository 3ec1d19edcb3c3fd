import type { TFunction } from 'i18next';
import { expect, it, vi } from 'vitest';
import { traductionsRetenues } from './traductions-retenues';

it('translates each key and set of options once, and tells different options apart', () => {
  const t = vi.fn((cle: string, options?: { count?: number }) => (options?.count === undefined ? `«${cle}»` : `${options.count} ${cle}`));
  const retenue = traductionsRetenues(t as unknown as TFunction);
  expect([retenue('a'), retenue('a'), retenue('b', { count: 2 }), retenue('b', { count: 2 }), retenue('b', { count: 3 })]).toEqual([
    '«a»',
    '«a»',
    '2 b',
    '2 b',
    '3 b',
  ]);
  expect(t).toHaveBeenCalledTimes(3);
});
