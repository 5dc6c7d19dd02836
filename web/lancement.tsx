import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Application, lancerDemarrage } from './Application';
import './style.css';
import './ui/controles.css';

void lancerDemarrage().catch(() => undefined);
const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application />
    </StrictMode>,
  );
}
