import { Icon } from "../app/ui/icons";
import { toWebviewSrc, useMediaServerUrl } from "../media";
import { GalleryDetailRow } from "./GalleryDetailRow";
import type { GenerationRecord } from "./generationsTable";

export type GalleryDetailsProps = {
  record: GenerationRecord;
  onReveal: (record: GenerationRecord) => void;
};

/** When a record was made: its date, " at " and its time, in the user's locale. */
export function formatCreated(createdAt: number): string {
  const date = new Date(createdAt);
  const day = date.toLocaleDateString(undefined, {
    year: "numeric",
    month: "short",
    day: "numeric",
  });
  const time = date.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${day} at ${time}`;
}

/** One record in full: its media, prompt, model, time and file. */
export function GalleryDetails({ record, onReveal }: GalleryDetailsProps) {
  return (
    <div className="custom-scrollbar scrollbar-above-corner min-h-0 flex-1 overflow-y-auto px-4 pb-4">
      <div className="mb-4 overflow-hidden rounded-xl border border-white/5 bg-zinc-800/30">
        <DetailPreview record={record} />
      </div>
      <div className="flex flex-col gap-3">
        {record.prompt !== "" && (
          <GalleryDetailRow icon="file-text" label="Prompt" value={record.prompt} multiline />
        )}
        {record.modelId !== "" && (
          <GalleryDetailRow icon="cpu" label="Model" value={record.modelId} />
        )}
        <GalleryDetailRow icon="clock" label="Created" value={formatCreated(record.createdAt)} />
      </div>
      <button
        type="button"
        onClick={() => onReveal(record)}
        className="mt-2 flex max-w-full items-center gap-1.5 text-left text-[0.6875rem] text-zinc-500 transition-colors hover:text-zinc-300"
      >
        <Icon name="folder-open" className="size-3.5 shrink-0" />
        <span className="min-w-0 break-all">{record.filePath}</span>
      </button>
    </div>
  );
}

function DetailPreview({ record }: { record: GenerationRecord }) {
  switch (record.mediaType) {
    case "image":
      return (
        <img
          src={toWebviewSrc(record.filePath)}
          alt={record.prompt || "Generated image"}
          className="max-h-[18.75rem] w-full object-contain"
        />
      );
    case "video":
    case "audio":
      return <DetailPlayer mediaType={record.mediaType} filePath={record.filePath} />;
    default:
      return (
        <div className="custom-scrollbar max-h-[12.5rem] overflow-y-auto p-4 text-xs whitespace-pre-wrap text-zinc-300">
          {record.prompt || "Text output"}
        </div>
      );
  }
}

/** Video and audio play from the media server: the web view's player cannot read the asset scheme. */
function DetailPlayer({ mediaType, filePath }: { mediaType: "video" | "audio"; filePath: string }) {
  const src = useMediaServerUrl(filePath) ?? undefined;
  if (mediaType === "video") {
    return (
      <video src={src} controls playsInline className="max-h-[18.75rem] w-full object-contain" />
    );
  }
  return (
    <div className="p-4">
      <audio src={src} controls className="w-full" />
    </div>
  );
}
