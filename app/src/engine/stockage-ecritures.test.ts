import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ecrireApresChangements } from './stockage-ecritures';

// A workspace reduced to what the timing needs, and the page's two event targets.
function banc() {
  let ecouteur = () => {};
  const espace = {
    abonnerTout: (e: () => void) => {
      ecouteur = e;
      return () => (ecouteur = () => {});
    },
    enregistrer: vi.fn(async () => true),
  };
  const fenetre = new EventTarget();
  const document = Object.assign(new EventTarget(), { visibilityState: 'visible' });
  const ecritures = ecrireApresChangements(espace, { fenetre, document, delaiMs: 250, delaiMaxMs: 2000 });
  return { espace, fenetre, document, ecritures, changer: () => ecouteur() };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

async function jusqua(t: number) {
  await vi.advanceTimersByTimeAsync(t - Date.now());
}

describe('writes after changes', () => {
  it.each([
    // changes at these times (ms), then the writes seen at each of the given times
    [
      'one change',
      [0],
      [
        [249, 0],
        [250, 1],
        [5000, 1],
      ],
    ],
    [
      'a burst of keys is written once, after the last',
      [0, 80, 160, 240, 320],
      [
        [569, 0],
        [570, 1],
        [5000, 1],
      ],
    ],
    [
      'typing without pause is written by the bound',
      Array.from({ length: 40 }, (_, i) => i * 100),
      [
        [1999, 0],
        [2000, 1],
        [3999, 1],
        [4000, 2],
        [9000, 2],
      ],
    ],
    [
      'two bursts apart are two writes',
      [0, 1000],
      [
        [250, 1],
        [1249, 1],
        [1250, 2],
      ],
    ],
  ] as [string, number[], [number, number][]][])('%s', async (_cas, changements, regards) => {
    const b = banc();
    const evenements = [...changements.map((t) => ({ t, changer: true })), ...regards.map(([t, n]) => ({ t, n }))].sort(
      (x, y) => x.t - y.t || ('changer' in x ? -1 : 1),
    );
    for (const e of evenements) {
      await jusqua(e.t);
      if ('changer' in e) b.changer();
      else expect(b.espace.enregistrer, `at ${e.t} ms`).toHaveBeenCalledTimes(e.n);
    }
  });

  it('writes at once when the page is hidden or left, not when it shows again', async () => {
    const b = banc();
    b.changer();
    b.document.visibilityState = 'hidden';
    b.document.dispatchEvent(new Event('visibilitychange'));
    expect(b.espace.enregistrer).toHaveBeenCalledTimes(1);
    b.document.visibilityState = 'visible';
    b.document.dispatchEvent(new Event('visibilitychange'));
    b.changer();
    b.fenetre.dispatchEvent(new Event('pagehide'));
    expect(b.espace.enregistrer).toHaveBeenCalledTimes(2);
    // The timer of the change written on leaving does not write it again.
    await jusqua(5000);
    expect(b.espace.enregistrer).toHaveBeenCalledTimes(2);
  });

  it('does nothing more once stopped', async () => {
    const b = banc();
    b.changer();
    b.ecritures.arreter();
    b.changer();
    b.fenetre.dispatchEvent(new Event('pagehide'));
    await jusqua(5000);
    expect(b.espace.enregistrer).not.toHaveBeenCalled();
  });
});
