import { memo, useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { wellFormedText } from "../../app/wellFormedText";
import { icons } from "../../app/ui/icons";
import { useWorkflowStore } from "../../editor/workflowStore";
import { HoverButtons, RoundButton, SavedMark } from "../generation/bodyParts";
import type { UpstreamPreview } from "../generation/collectUpstreamInputs";
import { PreviewThumbnails } from "../generation/PreviewThumbnails";
import { keepCaret } from "../generation/promptText";
import { EMPTY_OUTPUT_TEXT, TEXT_PLACEHOLDER } from "./textNodeTexts";
import { TextViewerOverlay } from "./TextViewerOverlay";
import { useCopiedFlag } from "./useCopiedFlag";
import { countWords, formatWordCount } from "./wordCount";

/** Typing pauses this long before the nodes wired to the text are shown it changed. */
export const TEXT_PULSE_DELAY_MS = 400;

export type TextBodyProps = {
  nodeId: string;
  title: string;
  text: string;
  textInputMode: boolean;
  savedPath: string | null;
  previews: readonly UpstreamPreview[];
};

// A typed or pasted text is the node's output: half a character in it becomes U+FFFD.
function writeText(nodeId: string, text: string): void {
  useWorkflowStore.getState().updateNode(nodeId, { text: wellFormedText(text) });
}

/** The text node's body: its text (typed, or generated and read-only), with copy and full screen. */
function TextBodyComponent({
  nodeId,
  title,
  text,
  textInputMode,
  savedPath,
  previews,
}: TextBodyProps) {
  const [viewerOpen, setViewerOpen] = useState(false);
  const [copied, copy] = useCopiedFlag(text);
  const pulseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(pulseTimer.current), []);

  const onType = useCallback(
    (event: ChangeEvent<HTMLTextAreaElement>) => {
      writeText(nodeId, event.target.value);
      keepCaret(event.target);
      clearTimeout(pulseTimer.current);
      pulseTimer.current = setTimeout(
        () => useWorkflowStore.getState().pulseEdgesFromNode(nodeId),
        TEXT_PULSE_DELAY_MS,
      );
    },
    [nodeId],
  );
  const onViewerEdit = useCallback((value: string) => writeText(nodeId, value), [nodeId]);
  const closeViewer = useCallback(() => setViewerOpen(false), []);

  const words = countWords(text);
  const hasText = text !== "";
  const CopyIcon = copied ? icons.check : icons.clipboard;
  const TypeIcon = icons.type;

  return (
    <>
      {textInputMode || hasText ? (
        <textarea
          data-testid="node-text"
          value={text}
          readOnly={!textInputMode}
          placeholder={TEXT_PLACEHOLDER}
          aria-label="Text"
          onChange={textInputMode ? onType : undefined}
          onWheel={(event) => event.stopPropagation()}
          className={mergeClassNames(
            // Below the saved mark, the hover buttons and the word count, which follow it.
            "nowheel custom-scrollbar block size-full resize-none bg-transparent px-4 pt-9 pb-10",
            "text-xs leading-5 text-zinc-200 outline-none placeholder:text-zinc-600",
            !textInputMode && "cursor-text",
          )}
        />
      ) : (
        // The icon in the middle, the text 2.5rem below the middle.
        <div className="grid grid-rows-2">
          <div className="col-start-1 row-span-2 row-start-1 flex items-center justify-center">
            <TypeIcon className="size-12 text-zinc-400/30" />
          </div>
          <p className="pointer-events-none col-start-1 row-start-2 mt-10 self-start text-center text-xs text-zinc-500">
            {EMPTY_OUTPUT_TEXT}
          </p>
        </div>
      )}
      <PreviewThumbnails previews={previews} imageAlt={(n) => `Reference ${n}`} />
      <HoverButtons>
        <RoundButton
          title="Copy to clipboard"
          icon={CopyIcon}
          disabled={!hasText}
          onClick={copy}
          className={copied ? "text-green-400" : undefined}
        />
        <RoundButton
          title="Fullscreen"
          icon={icons["maximize-2"]}
          disabled={!hasText}
          onClick={() => setViewerOpen(true)}
        />
      </HoverButtons>
      {hasText && (
        <span
          data-testid="word-count"
          className="pointer-events-none z-10 m-2 self-end justify-self-end rounded-full bg-black/60 px-2 py-0.5 text-[0.625rem] text-zinc-300"
        >
          {formatWordCount(words)}
        </span>
      )}
      {savedPath !== null && <SavedMark className="text-blue-500" />}
      {viewerOpen && (
        <TextViewerOverlay
          text={text}
          title={title}
          wordCount={words}
          editable={textInputMode}
          onClose={closeViewer}
          onTextChange={onViewerEdit}
        />
      )}
    </>
  );
}

export const TextBody = memo(TextBodyComponent);
