import { useNavigate } from "@tanstack/react-router";
import { useCallback, useRef, useState } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { useUpdateContext } from "../../app/updates/UpdateContext";
import { GalleryPanel } from "../../gallery";
import { FalModelBrowserDialog } from "../../models/browser/FalModelBrowserDialog";
import { ParametersPanel } from "../../nodes/parameters/ParametersPanel";
import { AddNodePanel } from "../chrome/AddNodePanel";
import { CanvasSideToolbar } from "../chrome/CanvasSideToolbar";
import { canvasChrome } from "../chrome/canvasChrome";
import { CanvasToolbar } from "../chrome/CanvasToolbar";
import type { CanvasTool } from "../chrome/chromeTypes";
import { QuickAddNodeMenu } from "../chrome/QuickAddNodeMenu";
import { SaveStatusBadge } from "../chrome/SaveStatusBadge";
import { useWorkflowStore } from "../workflowStore";
import { CanvasGraph } from "./CanvasGraph";
import { CanvasProjectHeader } from "./CanvasProjectHeader";
import { duplicateSelection } from "./duplication";
import { useFitToNodes } from "./fitToNodes";
import type { CanvasKeyHandlers } from "./useCanvasKeyboard";
import { UpdatePill } from "./UpdatePill";
import { useAutoSave } from "./useAutoSave";
import { useCanvasConnections } from "./useCanvasConnections";
import { useCanvasHistory } from "./useCanvasHistory";
import { useCanvasKeyboard } from "./useCanvasKeyboard";
import { useCanvasWheel } from "./useCanvasWheel";
import { useEdgeBoxSelection } from "./useEdgeBoxSelection";
import { useFileDropGuard } from "./useFileDropGuard";
import { useGalleryDrop } from "./useGalleryDrop";
import { useGraphChanges } from "./useGraphChanges";
import { useLoadIntoCanvas } from "./useLoadIntoCanvas";
import { useNodeFactory } from "./useNodeFactory";
import { useOpenActiveProject } from "./useOpenActiveProject";
import { useProjectSwitching } from "./useProjectSwitching";

export type WorkflowCanvasProps = { className?: string };

/** The editor of the open workflow: the graph canvas and the controls floating over it. */
export function WorkflowCanvas({ className }: WorkflowCanvasProps) {
  const navigate = useNavigate();
  const fitToNodes = useFitToNodes();
  const { isUpdateAvailable, openUpdateModal } = useUpdateContext();

  const [tool, setTool] = useState<CanvasTool>("select");
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [nodesPanelOpen, setNodesPanelOpen] = useState(false);
  const [galleryOpen, setGalleryOpen] = useState(false);
  const [falBrowserOpen, setFalBrowserOpen] = useState(false);
  const panMode = tool === "pan" || spaceHeld;

  const autoSave = useAutoSave();
  const { status, markDirty } = autoSave;
  const history = useCanvasHistory();
  const factory = useNodeFactory(markDirty);
  const graphChanges = useGraphChanges(history, autoSave);
  const connections = useCanvasConnections(history, factory, markDirty);
  const galleryDrop = useGalleryDrop(history, factory);

  const loadIntoCanvas = useLoadIntoCanvas(autoSave, history);
  const goHome = useCallback(() => void navigate({ to: "/" }), [navigate]);
  useOpenActiveProject({ onNoProject: goHome, load: loadIntoCanvas });
  const switching = useProjectSwitching(autoSave.saveNow, loadIntoCanvas);

  const graphRef = useRef<HTMLDivElement>(null);
  useCanvasWheel(graphRef, markDirty);
  useEdgeBoxSelection(graphRef, panMode);
  useFileDropGuard();

  const perform = useCallback<CanvasKeyHandlers["perform"]>(
    (action) => {
      const store = useWorkflowStore.getState();
      switch (action.type) {
        case "undo":
          history.undo();
          return;
        case "redo":
          history.redo();
          return;
        case "selectAll":
          store.setNodes((nodes) => nodes.map((node) => ({ ...node, selected: true })));
          store.setEdges((edges) => edges.map((edge) => ({ ...edge, selected: true })));
          return;
        case "duplicate": {
          history.takeSnapshot();
          const copied = duplicateSelection(store.nodes, store.edges, Date.now());
          if (!copied) return;
          store.setNodes(copied.nodes);
          store.setEdges(copied.edges);
          markDirty();
          return;
        }
        case "fitView":
          fitToNodes();
          return;
        case "addNode":
          history.takeSnapshot();
          factory.addNodeAtCentre(action.kind);
          return;
      }
    },
    [history, factory, fitToNodes, markDirty],
  );
  useCanvasKeyboard({ setSpaceHeld, perform });

  const toggleNodesPanel = useCallback(() => setNodesPanelOpen((open) => !open), []);
  const toggleGallery = useCallback(() => setGalleryOpen((open) => !open), []);
  const closeGallery = useCallback(() => setGalleryOpen(false), []);
  const openSettings = useCallback(() => void navigate({ to: "/settings" }), [navigate]);
  const openFalBrowser = useCallback(() => setFalBrowserOpen(true), []);

  const { quickAddRequest } = connections;

  return (
    <div className={mergeClassNames("relative h-full w-full overflow-hidden", className)}>
      <CanvasGraph
        ref={graphRef}
        panMode={panMode}
        onNodesChange={graphChanges.onNodesChange}
        onEdgesChange={graphChanges.onEdgesChange}
        onConnect={connections.onConnect}
        onConnectEnd={connections.onConnectEnd}
        onDragOver={galleryDrop.onDragOver}
        onDrop={galleryDrop.onDrop}
        markDirty={markDirty}
      />
      <CanvasProjectHeader {...switching} />
      <CanvasToolbar activeTool={tool} onToolChange={setTool} />
      <AddNodePanel
        isOpen={nodesPanelOpen}
        onOpenChange={setNodesPanelOpen}
        onAddNode={factory.addNodeAtCentre}
        onImportFromFal={openFalBrowser}
      />
      <div {...canvasChrome} className="absolute top-4 right-4 z-10 flex items-center gap-2">
        <SaveStatusBadge status={status} />
        {isUpdateAvailable && <UpdatePill onClick={openUpdateModal} />}
      </div>
      <ParametersPanel />
      <GalleryPanel open={galleryOpen} onClose={closeGallery} />
      {/* On the gallery's level and after it, so drawn over it: the gallery
          slides in from under the side toolbar, which takes its presses
          throughout. The layers opened later (menus, dialogs) come after. */}
      <CanvasSideToolbar
        nodesPanelOpen={nodesPanelOpen}
        onToggleNodesPanel={toggleNodesPanel}
        onToggleGallery={toggleGallery}
        onOpenSettings={openSettings}
      />
      {quickAddRequest && (
        <QuickAddNodeMenu
          position={quickAddRequest.windowPoint}
          onSelect={connections.onQuickAddSelect}
          onClose={connections.closeQuickAdd}
        />
      )}
      <FalModelBrowserDialog
        open={falBrowserOpen}
        onOpenChange={setFalBrowserOpen}
        onSelect={factory.addModelNode}
      />
    </div>
  );
}
