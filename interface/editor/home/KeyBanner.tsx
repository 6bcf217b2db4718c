import { Link } from "@tanstack/react-router";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";

const SparklesIcon = icons.sparkles;

/** Reminds the user to enter a Fal key; shown while none is set. */
export function KeyBanner() {
  return (
    <section
      aria-label="Fal API key"
      className="mb-6 flex items-center gap-4 rounded-xl border border-amber-500/20 bg-amber-500/5 px-4 py-3"
    >
      <div className="flex size-9 shrink-0 items-center justify-center rounded-lg bg-amber-500/15">
        <SparklesIcon className="size-4 text-amber-400" />
      </div>
      <div className="min-w-0 flex-1">
        <p className="m-0 text-sm font-medium text-amber-200">
          Add your fal.ai API key to start generating.
        </p>
        <p className="m-0 text-xs text-text-body">
          Your key is stored in your system keyring and sent only to Fal.
        </p>
      </div>
      <Button
        asChild
        size="sm"
        variant="outline"
        className="border-amber-500/30 text-amber-200 hover:bg-amber-500/10"
      >
        <Link to="/settings">Add Key</Link>
      </Button>
    </section>
  );
}
