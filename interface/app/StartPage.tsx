import { useFirstRenderMark } from "./firstRender";

/** The first screen, until the router and its pages arrive. */
export function StartPage() {
  useFirstRenderMark();
  return (
    <main
      className="flex h-full flex-col items-center justify-center gap-4"
      data-testid="app-ready"
    >
      <img src="/vellarion.svg" alt="" className="size-16" />
      <h1 className="m-0 text-[32px] font-semibold text-text-heading">Vellarion</h1>
      <p className="m-0 text-base">Node-based generative AI workflows</p>
    </main>
  );
}
