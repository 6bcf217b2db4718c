import { useFirstRenderMark } from "./firstRender";

/** The first screen, until the router and its pages arrive. */
export function StartPage() {
  useFirstRenderMark();
  return (
    <main className="start-page" data-testid="app-ready">
      <img src="/vellarion.svg" alt="" />
      <h1>Vellarion</h1>
      <p>Node-based generative AI workflows</p>
    </main>
  );
}
