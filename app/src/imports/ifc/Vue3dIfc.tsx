// The model in 3D (three.js on web-ifc's meshes), the selected poste's
// elements highlighted: where it helps the estimator see what a poste holds.
// Loaded only when the view is asked for.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import type { MaillagePlace } from './geometrie-ifc.mjs';

type Message = { type: 'maillages'; elements: MaillagePlace[] } | { type: 'trop_grande' } | { type: 'echec' };

export default function Vue3dIfc({ octets, surlignes }: { octets: Uint8Array; surlignes: ReadonlySet<string> }) {
  const { t } = useTranslation();
  const conteneur = useRef<HTMLDivElement>(null);
  const [etat, setEtat] = useState<'chargement' | 'pret' | 'trop_grande' | 'echec'>('chargement');
  const maillages = useRef(new Map<string, THREE.Mesh>());
  const materiaux = useRef({
    neutre: new THREE.MeshLambertMaterial({ color: 0xb8bec6, transparent: true, opacity: 0.35 }),
    surligne: new THREE.MeshLambertMaterial({ color: 0xe07b00 }),
  });

  useEffect(() => {
    const boite = conteneur.current;
    if (!boite) return;
    let rendu: THREE.WebGLRenderer | null = null;
    let controles: OrbitControls | null = null;
    let image = 0;
    const scene = new THREE.Scene();
    scene.background = new THREE.Color(0xf6f7f9);
    scene.add(new THREE.AmbientLight(0xffffff, 0.7));
    const soleil = new THREE.DirectionalLight(0xffffff, 1.2);
    soleil.position.set(1, 2, 1.5);
    scene.add(soleil);
    const camera = new THREE.PerspectiveCamera(45, 1, 0.05, 10000);
    const worker = new Worker(new URL('./maillages-ifc.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (e: MessageEvent<Message>) => {
      if (e.data.type !== 'maillages') {
        setEtat(e.data.type);
        return;
      }
      try {
        rendu = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
      } catch {
        setEtat('echec');
        return;
      }
      const largeur = boite.clientWidth || 600;
      const hauteur = 320;
      rendu.setSize(largeur, hauteur);
      camera.aspect = largeur / hauteur;
      boite.appendChild(rendu.domElement);
      const ensemble = new THREE.Box3();
      for (const el of e.data.elements) {
        const g = new THREE.BufferGeometry();
        g.setAttribute('position', new THREE.BufferAttribute(el.positions, 3));
        g.setIndex(new THREE.BufferAttribute(el.indices, 1));
        g.computeVertexNormals();
        const m = new THREE.Mesh(g, materiaux.current.neutre);
        maillages.current.set(el.globalId, m);
        scene.add(m);
        g.computeBoundingBox();
        if (g.boundingBox) ensemble.union(g.boundingBox);
      }
      const centre = ensemble.getCenter(new THREE.Vector3());
      const rayon = Math.max(ensemble.getSize(new THREE.Vector3()).length() / 2, 0.5);
      camera.position.copy(centre).add(new THREE.Vector3(1, 0.8, 1).normalize().multiplyScalar(rayon * 2.6));
      camera.lookAt(centre);
      controles = new OrbitControls(camera, rendu.domElement);
      controles.target.copy(centre);
      const dessiner = () => {
        image = requestAnimationFrame(dessiner);
        controles?.update();
        rendu?.render(scene, camera);
      };
      dessiner();
      setEtat('pret');
    };
    worker.onerror = () => setEtat('echec');
    worker.postMessage({ octets });
    const tous = maillages.current;
    return () => {
      worker.terminate();
      cancelAnimationFrame(image);
      controles?.dispose();
      for (const m of tous.values()) m.geometry.dispose();
      tous.clear();
      rendu?.dispose();
      rendu?.domElement.remove();
    };
  }, [octets]);

  useEffect(() => {
    for (const [id, m] of maillages.current) m.material = surlignes.has(id) ? materiaux.current.surligne : materiaux.current.neutre;
  }, [surlignes, etat]);

  return (
    <div className="vue-3d-ifc" aria-label={t('ifc.vue3d.titre')} data-etat={etat}>
      {etat !== 'pret' && <p className="indice">{t(`ifc.vue3d.${etat}`)}</p>}
      <div ref={conteneur} />
    </div>
  );
}
