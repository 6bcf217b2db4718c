import { memo } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Icon } from "../../app/ui/icons";
import type { FalModelEntry } from "../fal/FalModelCatalogue";
import { LazyThumbnail } from "./LazyThumbnail";

export type ModelCardProps = {
  model: FalModelEntry;
  onPick: (model: FalModelEntry) => void;
  /** A picked model's configuration is being fetched: every card waits. */
  disabled: boolean;
  /** This card is the picked one. */
  loading: boolean;
};

function ModelCardComponent({ model, onPick, disabled, loading }: ModelCardProps) {
  const { description, thumbnail_url: thumbnail, category } = model.metadata ?? {};
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={() => onPick(model)}
      className={mergeClassNames(
        "relative flex min-w-0 flex-col overflow-hidden rounded-lg border border-zinc-800 bg-zinc-950 text-left",
        "transition-colors outline-none hover:border-zinc-600 focus-visible:border-zinc-500",
        disabled && !loading && "opacity-50",
      )}
    >
      {thumbnail ? (
        <LazyThumbnail src={thumbnail} />
      ) : (
        <div className="flex aspect-video w-full items-center justify-center bg-zinc-900">
          <Icon name="package" className="size-6 text-zinc-600" />
        </div>
      )}
      <div className="flex min-w-0 flex-col gap-1 p-3">
        <span className="truncate text-[0.8125rem] font-medium text-white">
          {model.endpoint_id}
        </span>
        {description && (
          <span className="line-clamp-2 text-[0.6875rem] text-zinc-400">{description}</span>
        )}
        {category && (
          <span className="mt-1 self-start rounded-full bg-zinc-800 px-2 py-0.5 text-[0.625rem] text-zinc-300">
            {category}
          </span>
        )}
      </div>
      {loading && (
        <div className="absolute inset-0 flex flex-col items-center justify-center gap-2 bg-black/70 text-xs text-white">
          <Icon name="loader-circle" className="size-5 animate-spin" />
          Loading schema…
        </div>
      )}
    </button>
  );
}

export const ModelCard = memo(ModelCardComponent);
