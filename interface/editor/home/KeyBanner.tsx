import { Link } from "@tanstack/react-router";
import { useKeyReadRetry } from "../../app/keyReadRetry";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";

const SparklesIcon = icons.sparkles;

const buttonClasses = "border-amber-500/30 text-amber-200 hover:bg-amber-500/10";

export type KeyBannerProps = {
  /** Why a stored key could not be read (the keyring stayed locked), if so. */
  readError?: string | null;
};

/**
 * Shown while no Fal key is set: reminds the user to enter one, or, when a
 * key is stored but could not be read, says why and offers to try again.
 */
export function KeyBanner({ readError = null }: KeyBannerProps) {
  const { retry, retrying } = useKeyReadRetry();
  return (
    <section
      aria-label="Fal API key"
      className="mb-6 flex items-center gap-4 rounded-xl border border-amber-500/20 bg-amber-500/5 px-4 py-3"
    >
      <div className="flex size-9 shrink-0 items-center justify-center rounded-lg bg-amber-500/15">
        <SparklesIcon className="size-4 text-amber-400" />
      </div>
      <div className="min-w-0 flex-1">
        <p
          role={readError ? "alert" : undefined}
          className="m-0 text-sm font-medium text-amber-200"
        >
          {readError
            ? `Your fal.ai API key could not be read: ${readError}`
            : "Add your fal.ai API key to start generating."}
        </p>
        <p className="m-0 text-xs text-text-body">
          {readError
            ? "It stays stored in your system keyring; try again once the keyring is unlocked."
            : "Your key is stored in your system keyring and sent only to Fal."}
        </p>
      </div>
      {readError ? (
        <Button
          size="sm"
          variant="outline"
          className={buttonClasses}
          disabled={retrying}
          onClick={retry}
        >
          Try Again
        </Button>
      ) : (
        <Button asChild size="sm" variant="outline" className={buttonClasses}>
          <Link to="/settings">Add Key</Link>
        </Button>
      )}
    </section>
  );
}
