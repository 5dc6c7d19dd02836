// The page's entry: it lets the page finish loading before the application's script is fetched and
// run. WebKit paints nothing before the load event while a page holds no content yet, and the
// window's first frame (which sets up its compositing) takes a while: started at the load event,
// that first frame is prepared while the application's script is parsed and run.
const lancer = () => void import('./lancement');
if (document.readyState === 'complete') lancer();
else window.addEventListener('load', lancer, { once: true });
