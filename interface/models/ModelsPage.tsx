import { Link } from "@tanstack/react-router";
import { Button } from "../app/ui/button";
import { Icon } from "../app/ui/icons";

/** The page of the route "/models": a place kept for the model library. */
export function ModelsPage() {
  return (
    <main className="flex h-full w-full flex-col bg-background">
      <header className="flex items-center justify-between gap-4 border-b border-border/60 px-6 py-4">
        <div className="flex items-center gap-3">
          <div className="flex size-9 items-center justify-center rounded-lg border border-primary/20 bg-primary/10">
            <Icon name="sparkles" className="size-4 text-primary" />
          </div>
          <div>
            <h1 className="m-0 text-base font-semibold text-white">Models</h1>
            <p className="m-0 text-xs text-text-body">Manage curated and custom models.</p>
          </div>
        </div>
        <Button asChild variant="ghost">
          <Link to="/canvas">
            <Icon name="arrow-left" />
            Back to Canvas
          </Link>
        </Button>
      </header>
      <div className="mx-auto w-full max-w-3xl px-6 py-8">
        <div className="rounded-xl border border-border bg-surface/70 p-6 text-sm text-text-body">
          Model library coming soon.
        </div>
      </div>
    </main>
  );
}
